#pragma once
// What a screen that loads its content shows: placeholder content while the request runs, the
// failure as an alert banner, or the loaded content.
#include <concepts>
#include <utility>
#include <variant>

#include "platform/lumaform/Components.h"

namespace kestrova {

template <class Value>
class LoadingState {
public:
    struct Loading {
        Value placeholder;
    };
    struct Error {
        lumaform::AlertBannerViewModel banner;
    };
    struct Content {
        Value value;
    };
    enum class Case { loading, error, content };

    // A state is always one of the three; the default is loading a default placeholder.
    LoadingState() : state_(Loading{Value{}}) {}
    static LoadingState loading(Value placeholder) { return LoadingState(Loading{std::move(placeholder)}); }
    static LoadingState error(lumaform::AlertBannerViewModel banner) { return LoadingState(Error{std::move(banner)}); }
    static LoadingState content(Value value) { return LoadingState(Content{std::move(value)}); }

    Case kind() const { return static_cast<Case>(state_.index()); }
    const Value* loadingValue() const {
        auto l = std::get_if<Loading>(&state_);
        return l ? &l->placeholder : nullptr;
    }
    const lumaform::AlertBannerViewModel* errorValue() const {
        auto e = std::get_if<Error>(&state_);
        return e ? &e->banner : nullptr;
    }
    const Value* contentValue() const {
        auto c = std::get_if<Content>(&state_);
        return c ? &c->value : nullptr;
    }

    // Equal only in the same case with equal payloads: a loading state is never equal to a
    // content state, whatever they carry.
    friend bool operator==(const LoadingState& a, const LoadingState& b)
        requires std::equality_comparable<Value>
    {
        if (a.kind() != b.kind()) return false;
        switch (a.kind()) {
            case Case::loading: return *a.loadingValue() == *b.loadingValue();
            case Case::error: return *a.errorValue() == *b.errorValue();
            case Case::content: return *a.contentValue() == *b.contentValue();
        }
        return false;
    }

private:
    explicit LoadingState(std::variant<Loading, Error, Content> state) : state_(std::move(state)) {}
    std::variant<Loading, Error, Content> state_;
};

}  // namespace kestrova
