#pragma once
// The platform's search bar for declarative screens, styled with the library's typography and
// colours, with a two-way binding to the text.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/UITextField.h"
#include "platform/views/Node.h"

namespace kestrova {

struct SearchBar {
    std::optional<std::string> placeholder;
    views::Binding<std::string> searchText;
    bool showsCancelButton = false;
    std::function<void(ui::UISearchBar&)> configuration;
    std::function<void(bool)> isEditing;

    // The bar's delegate; copies the binding, the cancel flag and the editing callback when made.
    class Coordinator : public ui::UISearchBarDelegate {
    public:
        Coordinator(views::Binding<std::string> searchText, bool showsCancelButton, std::function<void(bool)> isEditing)
            : searchText(std::move(searchText)), showsCancelButton(showsCancelButton), isEditing(std::move(isEditing)) {}

        views::Binding<std::string> searchText;
        bool showsCancelButton;
        std::function<void(bool)> isEditing;

        void searchBarTextDidChange(ui::UISearchBar&, const std::string& text) override;
        void searchBarTextDidBeginEditing(ui::UISearchBar& bar) override;
        void searchBarTextDidEndEditing(ui::UISearchBar& bar) override;
        void searchBarCancelButtonClicked(ui::UISearchBar& bar) override;
        void searchBarSearchButtonClicked(ui::UISearchBar& bar) override;
    };

    std::shared_ptr<Coordinator> makeCoordinator() const;
    std::shared_ptr<ui::UISearchBar> makeUIView(const std::shared_ptr<Coordinator>& coordinator) const;
    void updateUIView(ui::UISearchBar& bar) const;
    views::Node body() const;
};

}  // namespace kestrova
