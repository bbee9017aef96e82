/*
 * Fills the drop-down from the list data set and keeps its entries and the set's current row in
 * step. When the set opens or closes, reload() rebuilds the entries and, if it is open, hands the
 * remembered key to setKeyValue(), which also handles the user's choice.
 */
#include "DBLookupComboBox.h"

TDBLookupComboBox::TDBLookupComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_loading || index < 0) return;
        setKeyValue(itemData(index));
    });
}

data::DataSet *TDBLookupComboBox::list() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void TDBLookupComboBox::setListSource(data::DataSource *source, const QString &keyField, const QString &listField)
{
    m_source = source;
    m_keyField = keyField;
    m_listField = listField;
    if (data::DataSet *ds = list()) {
        connect(ds, &data::DataSet::afterOpen, this, &TDBLookupComboBox::reload);
        connect(ds, &data::DataSet::afterClose, this, &TDBLookupComboBox::reload);
    }
    reload();
}

void TDBLookupComboBox::reload()
{
    // clear() and the first addItem() change the current index; without the flag the handler would
    // overwrite m_key before it is restored below.
    m_loading = true;
    clear();
    data::DataSet *ds = list();
    if (ds && ds->active()) {
        const data::Field *key = ds->fieldByName(m_keyField);
        const data::Field *text = ds->fieldByName(m_listField);
        for (int r = 0; r < ds->recordCount(); ++r)
            addItem(ds->value(r, text->index()).toString(), ds->value(r, key->index()));
    }
    m_loading = false;
    if (ds && ds->active()) setKeyValue(m_key);
    else setCurrentIndex(-1);
}

void TDBLookupComboBox::setKeyValue(const QVariant &key)
{
    m_key = key;
    data::DataSet *ds = list();
    const bool found = ds && ds->active() && key.isValid() && ds->locate(m_keyField, key);
    if (!found && ds && ds->active()) ds->first();
    m_loading = true;
    // reload() adds one entry per row in row order, so the record number serves as the entry
    // index.
    setCurrentIndex(found ? ds->recNo() : -1);
    m_loading = false;
}
