/*
 * Checks a callable event that holds either an object with a slot name or a plain function, and
 * passes the sender on when called. The slot name is looked up at the call, so a wrong name shows
 * up then and not at binding. Base and Derived are the targets: their slots log which class ran,
 * or throw.
 */
#include "framework/notify_event.h"

#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

class Base : public QObject {
    Q_OBJECT
public:
    QStringList calls;
public slots:
    void Handler(QObject *Sender) { calls << QStringLiteral("base ") + Sender->objectName(); }
    void Failing(QObject *) { throw std::runtime_error("falhou"); }
};

class Derived : public Base {
    Q_OBJECT
public slots:
    // Handler is not virtual and merely hides the one in Base, so the log tells whether the name
    // was resolved on the object's real class.
    void Handler(QObject *Sender) { calls << QStringLiteral("derived ") + Sender->objectName(); }
};

} // namespace

class tst_notify_event : public QObject {
    Q_OBJECT
private slots:
    void bindsByNameOnMostDerivedClass();
    void handlerExceptionsReachTheCaller();
    void unknownNameIsAnError();
    void goneTargetDoesNothing();
    void emptyEventIsFalse();
};

void tst_notify_event::bindsByNameOnMostDerivedClass()
{
    QObject sender;
    sender.setObjectName(QStringLiteral("B_Visualiza"));
    Derived d;
    Base b;
    framework::NotifyEvent onDerived(&d, "Handler");
    framework::NotifyEvent onBase(&b, "Handler");
    onDerived(&sender);
    onBase(&sender);
    QCOMPARE(d.calls, QStringList{QStringLiteral("derived B_Visualiza")});
    QCOMPARE(b.calls, QStringList{QStringLiteral("base B_Visualiza")});
}

void tst_notify_event::handlerExceptionsReachTheCaller()
{
    Derived d;
    // Failing is declared in Base alone, so this also finds an inherited slot through a Derived
    // object.
    framework::NotifyEvent e(&d, "Failing");
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, e(&d));
    framework::NotifyEvent fn([](QObject *) { throw std::logic_error("x"); });
    QVERIFY_THROWS_EXCEPTION(std::logic_error, fn(nullptr));
}

void tst_notify_event::unknownNameIsAnError()
{
    Derived d;
    framework::NotifyEvent e(&d, "Missing");
    // An event bound to a missing name still counts as bound; the call is what throws.
    QVERIFY(bool(e));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, e(&d));
}

void tst_notify_event::goneTargetDoesNothing()
{
    auto d = std::make_unique<Derived>();
    framework::NotifyEvent e(d.get(), "Handler");
    d.reset();
    // Handler would dereference the null sender, so the call must stop before reaching it once the
    // target is destroyed.
    e(nullptr);
    QVERIFY(!e.target());
}

void tst_notify_event::emptyEventIsFalse()
{
    framework::NotifyEvent e;
    QVERIFY(!e);
    e(nullptr);  // nothing bound: nothing happens
}

QTEST_MAIN(tst_notify_event)
#include "tst_notify_event.moc"
