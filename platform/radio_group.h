#pragma once
// A group box of radio buttons with an item index, like a radio group: the
// items are its direct QRadioButton children in creation order.

#include <QGroupBox>

#include <vector>

class QRadioButton;

namespace varnel {

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(QWidget* parent = nullptr);
    // Takes the radio buttons created so far as the items (call once they exist).
    void collectItems();
    int count() const { return static_cast<int>(items_.size()); }
    QRadioButton* item(int index) const;
    // The checked item, -1 when none is.
    int itemIndex() const;
    void setItemIndex(int index);

signals:
    // Another item became the checked one (picked by the user or set by the program).
    void itemPicked(int index);

private:
    std::vector<QRadioButton*> items_;
};

}  // namespace varnel
