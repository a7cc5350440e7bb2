#pragma once
// Told when a job details flow ends (the user left its screen); the main coordinator implements it.
namespace kestrova {

class Coordinator;

class JobDetailsCoordinatorDelegate {
public:
    virtual ~JobDetailsCoordinatorDelegate() = default;
    // `coordinator` is the finished JobDetailsCoordinator.
    virtual void jobDetailsCoordinatorDidFinish(Coordinator& coordinator) = 0;
};

}  // namespace kestrova
