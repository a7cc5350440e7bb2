#pragma once
// An ordered array keyed by element identity: the rows of a paged list. Ids are unique, so a
// row arriving again on a later page is skipped and the earlier one keeps its place; removal
// keeps the order of the rows that stay. Elements give their key with `id()`.
#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kestrova {

template <class Element>
class IdKeyedList {
public:
    using Id = std::decay_t<decltype(std::declval<const Element&>().id())>;
    using const_iterator = typename std::vector<Element>::const_iterator;

    IdKeyedList() = default;
    // Rows with a repeated id are a programming error.
    explicit IdKeyedList(std::vector<Element> elements) {
        for (auto& element : elements) {
            if (!append(std::move(element))) throw std::invalid_argument("IdKeyedList: repeated id");
        }
    }

    std::size_t size() const { return elements_.size(); }
    bool empty() const { return elements_.empty(); }
    const_iterator begin() const { return elements_.begin(); }
    const_iterator end() const { return elements_.end(); }
    const Element& operator[](std::size_t index) const { return elements_.at(index); }
    const Element& back() const { return elements_.back(); }
    const std::vector<Element>& elements() const { return elements_; }
    bool contains(const Id& id) const { return ids_.count(id) > 0; }

    // False, and nothing changes, when an element with that id is already listed.
    bool append(Element element) {
        if (!ids_.insert(element.id()).second) return false;
        elements_.push_back(std::move(element));
        return true;
    }
    // At `index` (the end when past it), under the rule of `append`.
    bool insert(std::size_t index, Element element) {
        if (!ids_.insert(element.id()).second) return false;
        elements_.insert(elements_.begin() + static_cast<std::ptrdiff_t>(std::min(index, elements_.size())), std::move(element));
        return true;
    }
    // In order, each under the rule of `append` (a repeat inside the batch is skipped too).
    void append(std::vector<Element> elements) {
        for (auto& element : elements) append(std::move(element));
    }

    // Removes every element the predicate accepts; the others keep their order. Returns how
    // many were removed.
    template <class Predicate>
    std::size_t removeAll(Predicate shouldRemove) {
        std::size_t removed = 0;
        std::vector<Element> kept;
        kept.reserve(elements_.size());
        for (auto& element : elements_) {
            if (shouldRemove(std::as_const(element))) {
                ids_.erase(element.id());
                ++removed;
            } else {
                kept.push_back(std::move(element));
            }
        }
        elements_ = std::move(kept);
        return removed;
    }

    friend bool operator==(const IdKeyedList& a, const IdKeyedList& b) { return a.elements_ == b.elements_; }

private:
    std::vector<Element> elements_;
    std::unordered_set<Id> ids_;
};

}  // namespace kestrova
