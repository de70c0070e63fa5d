/*
 * Gives the radio buttons in a group box index numbers and reports picks by index. collectItems()
 * must run after the buttons are created, and one time only, because each run connects every
 * button again.
 */
#include "platform/radio_group.h"

#include <QRadioButton>

#include <cstddef>

namespace varnel {

RadioGroup::RadioGroup(QWidget* parent) : QGroupBox(parent) {}

void RadioGroup::collectItems() {
    items_.clear();
    for (QObject* child : children()) {
        auto* button = qobject_cast<QRadioButton*>(child);
        // Children of other kinds take no number: a label followed by two buttons gives items 0
        // and 1.
        if (!button) continue;
        const int index = static_cast<int>(items_.size());
        items_.push_back(button);
        connect(button, &QRadioButton::toggled, this, [this, index](bool checked) {
            // A pick toggles two buttons, the old one off and the new one on; only the latter is
            // reported.
            if (checked) emit itemPicked(index);
        });
    }
}

QRadioButton* RadioGroup::item(int index) const {
    return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

int RadioGroup::itemIndex() const {
    for (int i = 0; i < count(); ++i)
        if (items_[static_cast<std::size_t>(i)]->isChecked()) return i;
    return -1;
}

void RadioGroup::setItemIndex(int index) {
    // An index out of range, -1 included, changes nothing, so this cannot clear the choice.
    if (QRadioButton* b = item(index)) b->setChecked(true);
}

}  // namespace varnel
