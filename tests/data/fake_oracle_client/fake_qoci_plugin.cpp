// A QOCI driver plugin as an installation may have it: Qt lists it by its
// metadata, but loading it needs a client library the loader cannot find.
#include <QSqlDriverPlugin>

extern "C" int fake_clntsh_version();

class FakeQociPlugin : public QSqlDriverPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QSqlDriverFactoryInterface" FILE "fake_qoci.json")
public:
    QSqlDriver *create(const QString &) override
    {
        // Refers to the client library, so the plugin is linked with it.
        return fake_clntsh_version() > 0 ? nullptr : nullptr;
    }
};

#include "fake_qoci_plugin.moc"
