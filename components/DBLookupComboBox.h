#pragma once
// TDBLookupComboBox: a drop-down list over the rows of a data set, showing one
// field and keyed by another. Input components layer. The chosen entry is also
// the current row of the list's data set, and stays so when the data set is
// reopened: the list moves back to the key it shows.

#include "data/client_dataset.h"

#include <QComboBox>
#include <QPointer>
#include <QVariant>

class TDBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget *parent = nullptr);

    void setListSource(data::DataSource *source, const QString &keyField, const QString &listField);
    // The key of the entry shown; invalid when none is shown.
    QVariant KeyValue() const { return m_key; }
    // Shows the entry with that key and makes it the list's current row; a key
    // not in the list shows nothing and leaves the list on its first row.
    void setKeyValue(const QVariant &key);

private:
    void reload();
    data::DataSet *list() const;
    QPointer<data::DataSource> m_source;
    QString m_keyField;
    QString m_listField;
    QVariant m_key;
    bool m_loading = false;
};
