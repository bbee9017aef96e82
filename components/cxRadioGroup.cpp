/*
 * Builds a grid of radio buttons from a list of captions and uses each caption's position as the
 * button's id, so selection and clicks are plain indexes.
 */
#include "cxRadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TcxRadioGroup::TcxRadioGroup(QWidget *parent) : QGroupBox(parent), m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    new QGridLayout(this);
    connect(m_group, &QButtonGroup::idClicked, this, &TcxRadioGroup::clicked);
}

void TcxRadioGroup::setItems(const QStringList &captions, int columns)
{
    auto *grid = static_cast<QGridLayout *>(layout());
    for (QAbstractButton *b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    columns = qMax(1, columns);
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions[i], this);
        b->setObjectName(QStringLiteral("%1_Item%2").arg(objectName()).arg(i));
        m_group->addButton(b, i);
        // Fills row by row: with 2 columns, item 3 lands in row 1, column 1.
        grid->addWidget(b, i / columns, i % columns);
    }
}

int TcxRadioGroup::ItemIndex() const
{
    // Gives -1 while no button is checked.
    return m_group->checkedId();
}

void TcxRadioGroup::setItemIndex(int index)
{
    // An index without a button, -1 included, leaves the selection as it was.
    if (QAbstractButton *b = m_group->button(index)) b->setChecked(true);
}

QRadioButton *TcxRadioGroup::button(int index) const
{
    return static_cast<QRadioButton *>(m_group->button(index));
}

int TcxRadioGroup::count() const
{
    return int(m_group->buttons().size());
}
