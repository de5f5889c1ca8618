/*
 * Lays out children in a row or a column. contentSize() adds up what the children need, and
 * place() then gives each child its rectangle, descending into nested boxes. Both count padding
 * and spacing the same way, so a change to one needs the same change in the other.
 */
#include <algorithm>

#include "platform/engine/Gui.h"

namespace Unigine {

WidgetBox::WidgetBox(const Ptr<Gui>& gui, int x, int y, bool horizontal) : Widget(gui), horizontal_(horizontal) {
    setSpace(x, y);
}

Ptr<WidgetHBox> WidgetHBox::create(const Ptr<Gui>& gui, int x, int y) {
    return Ptr<WidgetHBox>::adopt(new WidgetHBox(gui, x, y));
}

Ptr<WidgetVBox> WidgetVBox::create(const Ptr<Gui>& gui, int x, int y) {
    return Ptr<WidgetVBox>::adopt(new WidgetVBox(gui, x, y));
}

int WidgetBox::addChild(const Ptr<Widget>& widget, int flags) {
    return children_.add(widget, flags, this, "WidgetBox::addChild");
}

int WidgetBox::removeChild(const Ptr<Widget>& widget) {
    return children_.remove(widget);
}

void WidgetBox::setSpace(int x, int y) {
    // Negative spacing counts as 0.
    spaceX_ = std::max(0, x);
    spaceY_ = std::max(0, y);
}

bool WidgetBox::holds(const Widget* widget) const {
    if (widget == this) return true;
    const auto& list = children_.children();
    // Recurses through nested boxes, so a widget at any depth is found.
    return std::any_of(list.begin(), list.end(), [&](const auto& child) { return child.widget->holds(widget); });
}

Widget* WidgetBox::inputAt(int x, int y) {
    // A point outside the box reaches no child, even one that its own offset has moved beyond the
    // edge.
    return getRect().contains(x, y) ? children_.inputAt(x, y) : nullptr;
}

void WidgetBox::draw(detail::GuiDrawList& list) const {
    children_.draw(list);
}

int WidgetBox::contentSize(bool along) const {
    // True when the horizontal extent is measured: along a row or across a column.
    const bool width = along == horizontal_;
    // The spacing is applied outside the first and last child too, not just between children.
    const int border = padding_ + (width ? spaceX_ : spaceY_);
    int sum = 0, count = 0, largest = 0;
    for (const auto& child : children_.children()) {
        const int size = width ? child.widget->getWidth() : child.widget->getHeight();
        // Across the row, and for overlapping children, only the largest size counts.
        if (!along || (child.flags & Gui::ALIGN_OVERLAP)) {
            largest = std::max(largest, size);
            continue;
        }
        sum += size;
        ++count;
    }
    // A row with padding 2, spacing 5 and children 30 and 40 wide has row 75 and border 7, so 89
    // in all. The max keeps an empty box from subtracting a gap.
    const int row = sum + (width ? spaceX_ : spaceY_) * std::max(0, count - 1);
    return 2 * border + std::max(row, largest);
}

int WidgetBox::getContentWidth() const {
    // Width runs along the children only in a horizontal box, hence the flag itself here and its
    // negation for the height.
    return contentSize(horizontal_);
}

int WidgetBox::getContentHeight() const {
    return contentSize(!horizontal_);
}

void WidgetBox::place(const detail::WidgetRect& rect) {
    Widget::place(rect);
    const int spaceAlong = horizontal_ ? spaceX_ : spaceY_, spaceAcross = horizontal_ ? spaceY_ : spaceX_;
    const int start = padding_ + spaceAlong, crossStart = padding_ + spaceAcross;
    const int crossRoom = (horizontal_ ? rect.height : rect.width) - 2 * crossStart;
    const int low = horizontal_ ? Gui::ALIGN_TOP : Gui::ALIGN_LEFT;
    const int high = horizontal_ ? Gui::ALIGN_BOTTOM : Gui::ALIGN_RIGHT;
    int cursor = start;
    for (const auto& child : children_.children()) {
        Widget& widget = *child.widget;
        const int along = horizontal_ ? widget.getWidth() : widget.getHeight();
        int across = horizontal_ ? widget.getHeight() : widget.getWidth();
        // Expanding fills the room across only; the size along the row stays the child's own.
        if (child.flags & Gui::ALIGN_EXPAND) across = crossRoom;
        // The low edge wins over the high one, and neither means centred: 20 in a room of 50 goes
        // to 0, 30 or 15.
        const int crossOffset = crossStart + ((child.flags & low)    ? 0
                                              : (child.flags & high) ? crossRoom - across
                                                                     : (crossRoom - across) / 2);
        const bool overlap = child.flags & Gui::ALIGN_OVERLAP;
        // Overlapping children all sit at the start and do not move the cursor. In the row of 30
        // and 40 above, the others start at 7 and 7 + 30 + 5 = 42.
        const int alongOffset = overlap ? start : cursor;
        if (!overlap) cursor += along + spaceAlong;
        detail::WidgetRect placed;
        // The child's own offset shifts only itself; its neighbours and the box's content size
        // ignore it.
        placed.x = rect.x + widget.x_ + (horizontal_ ? alongOffset : crossOffset);
        placed.y = rect.y + widget.y_ + (horizontal_ ? crossOffset : alongOffset);
        placed.width = horizontal_ ? along : across;
        placed.height = horizontal_ ? across : along;
        widget.place(placed);
    }
}

}  // namespace Unigine
