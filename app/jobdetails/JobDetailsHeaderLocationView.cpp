/*
 * Draws the job's location line in the form the view model has chosen: a label for one place, a
 * row with a fold or unfold button for several, and an empty view for none. The view keeps no
 * state of its own. Its buttons call the model's toggle, the observed isExpanded changes, and the
 * body is built again from the new value.
 */
#include "app/jobdetails/JobDetailsHeaderLocationView.h"

#include <limits>

#include "app/jobdetails/JobDetailsLayout.h"
#include "platform/lumaform/Components.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

using jobdetails_layout::unlimited;
using jobdetails_layout::fullWidthLeading;

views::Node bodyText(const std::string& text) {
    return views::TextVerbatim(text).apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(2)));
}

views::Node icon(lumaform::LumaformImage image) { return lumaform::image(image, lumaform::size20); }

// The action captures the shared pointer, so the model lives at least as long as the button that
// can call it.
views::Node linkButton(const std::string& title, const std::shared_ptr<JobDetailsHeaderLocationViewModel>& model) {
    return lumaform::MainButton(title, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                views::Binding<bool>::constant(false), lumaform::LumaformColor(12),
                                [model] { model->toggle(); })
        .apply(lumaform::LinkButtonStyle())
        .frame(fullWidthLeading);
}

views::Node iconRow(const views::Node& icon, const views::Node& title) {
    return views::HStack(views::Alignment::top, 8, {icon, title});
}

}  // namespace

views::Node JobDetailsHeaderLocationView::body() const {
    const auto model = viewModel.get();
    const bool expanded = model->isExpanded.get();
    const auto colour = lumaform::designColor(7);

    if (const auto* one = std::get_if<JobDetailsHeaderLocationViewModel::One>(&model->type)) {
        // A single place gets one line only; a longer text is cut, while the accessibility label
        // is set separately from the model.
        return views::Label(bodyText(one->location).frame(fullWidthLeading).lineLimit(1), icon(one->image))
            .foregroundColor(colour)
            .accessibilityLabel(model->accessibilityLabel);
    }
    if (const auto* many = std::get_if<JobDetailsHeaderLocationViewModel::Many>(&model->type)) {
        // A label lays out its icon and title in a row, but its title is read as text only: a
        // row keeps the buttons reachable.
        if (!expanded) {
            // Folded, the row shows only the count as its button. The accessibility label is the
            // same as in the unfolded row, so the places can be heard without unfolding the list.
            return iconRow(icon(many->image).foregroundColor(colour), linkButton(many->countTitle, model))
                .accessibilityLabel(model->accessibilityLabel);
        }
        // Unfolded, the places may wrap over several lines, with the hide button directly beneath
        // them; the icon stays level with the top of the text.
        auto list = views::VStack(views::Alignment::leading, 0,
                                  {bodyText(many->locations)
                                       .foregroundColor(colour)
                                       .multilineTextAlignment(views::Alignment::leading),
                                   linkButton(many->hideTitle, model)})
                        .frame(fullWidthLeading);
        return iconRow(icon(many->image).foregroundColor(colour), list).accessibilityLabel(model->accessibilityLabel);
    }
    // Reached for Zero, the one alternative not matched above.
    return views::EmptyView();
}

}  // namespace kestrova
