#pragma once
// Elements in order together with the set of their ids: presence and lookup by id in constant
// time while the order stays the list order. Ids are unique: adding an element whose id is
// already present keeps the existing element in its place and drops the new one.
#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kestrova {

template <class Element, class Id>
class IdentifiedArray {
public:
    using IdOf = std::function<Id(const Element&)>;

    explicit IdentifiedArray(IdOf idOf) : idOf_(std::move(idOf)) {}

    const std::vector<Element>& elements() const { return elements_; }
    std::size_t size() const { return elements_.size(); }
    bool empty() const { return elements_.empty(); }
    auto begin() const { return elements_.begin(); }
    auto end() const { return elements_.end(); }
    const Element& operator[](std::size_t index) const { return elements_[index]; }

    bool contains(const Id& id) const { return indexById_.count(id) != 0; }
    std::optional<std::size_t> index(const Id& id) const {
        const auto it = indexById_.find(id);
        return it == indexById_.end() ? std::nullopt : std::optional<std::size_t>(it->second);
    }
    const Element* find(const Id& id) const {
        const auto i = index(id);
        return i ? &elements_[*i] : nullptr;
    }

    // False (nothing changes) when the id is already present.
    bool append(Element element) { return insert(std::move(element), elements_.size()); }
    bool insert(Element element, std::size_t at) {
        const Id id = idOf_(element);
        if (contains(id)) return false;
        elements_.insert(elements_.begin() + static_cast<std::ptrdiff_t>(at), std::move(element));
        reindexFrom(at);
        return true;
    }
    // False when the id is not present.
    bool remove(const Id& id) {
        const auto i = index(id);
        if (!i) return false;
        elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(*i));
        indexById_.erase(id);
        reindexFrom(*i);
        return true;
    }
    void removeAll() {
        elements_.clear();
        indexById_.clear();
    }
    // The first occurrence of each id, in order.
    void assign(const std::vector<Element>& elements) {
        removeAll();
        for (const auto& element : elements) append(element);
    }

private:
    void reindexFrom(std::size_t start) {
        for (std::size_t i = start; i < elements_.size(); ++i) indexById_[idOf_(elements_[i])] = i;
    }

    IdOf idOf_;
    std::vector<Element> elements_;
    std::unordered_map<Id, std::size_t> indexById_;
};

}  // namespace kestrova
