// A captioned group of mutually exclusive items laid out in columns, filled column by column. The
// operator's choice is reported; the program's selection is not.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>
#include <vector>

class QRadioButton;

namespace krv {

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(QWidget* parent = nullptr);

    void SetItems(const QStringList& items);  // leaves no item selected
    QStringList Items() const;
    void SetColumns(int columns);
    void Select(int index);  // outside the list: none selected
    int SelectedIndex() const;

signals:
    void itemChosen(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Arrange();

    QButtonGroup group_;
    std::vector<QRadioButton*> buttons_;
    int columns_ = 1;
};

}  // namespace krv
