#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <QCoro/QCoroTask>

class PendingResult;

// The root navigator: one per engine. It holds the route table and the stack of
// open routes; the window's StackView (MainMaterialApp.qml) carries out each
// change it announces. Code without a screen of its own (the splash's launch,
// flows started by deep links) moves between screens through it.
class AppNavigator : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY stackChanged)
    Q_PROPERTY(QStringList stack READ stack NOTIFY stackChanged)
    Q_PROPERTY(QString initialRoute READ initialRoute CONSTANT)

public:
    struct Route {
        QString name;
        QUrl screen;            // the QML file of its screen
        QVariantMap properties; // construction arguments, the same on every push
    };

    // The application makes one per window thread and hands it in; a test may
    // make its own.
    explicit AppNavigator(QObject* parent = nullptr) : QObject(parent) {}

    // "/", "/intro", "/join", "/wallet_main", "/coin_list_edit", "/settings",
    // "/easteregg", "/easteregg/tps", "/wallet_detail" (arguments "pubHash" and
    // "currencyId"), "/web_browser" (argument "url").
    static const QList<Route>& routes();
    static const Route* findRoute(const QString& name);

    QString initialRoute() const { return QStringLiteral("/"); }
    QString currentRoute() const { return m_stack.isEmpty() ? QString() : m_stack.last(); }
    QStringList stack() const { return m_stack; }

    // Opens a route on top; the result is what the route is closed with (null
    // when it is closed without one, or replaced). `arguments` are added to the
    // route's construction arguments for this entry only.
    QCoro::Task<QVariant> pushNamed(const QString& route, const QVariantMap& arguments = {});
    // Replaces the top route.
    Q_INVOKABLE bool pushReplacementNamed(const QString& route);
    // Closes every route and opens this one: restarting at "/".
    Q_INVOKABLE bool restart(const QString& route = QStringLiteral("/"));
    // Closes the top route with a result; the first route is never closed.
    Q_INVOKABLE bool pop(const QVariant& result = {});
    Q_INVOKABLE void push(const QString& route, const QVariantMap& arguments = {})
    {
        pushNamed(route, arguments);
    }

    // Screen URL and construction arguments of a route, for the StackView; for the
    // route on top, with the arguments it was opened with.
    Q_INVOKABLE QUrl screenOf(const QString& route) const;
    Q_INVOKABLE QVariantMap propertiesOf(const QString& route) const;

signals:
    void stackChanged();
    // What the StackView does: the route names here are always in the table.
    void pushRequested(const QString& route);
    void replaceRequested(const QString& route);
    void popRequested();
    void resetRequested(const QString& route);

private:
    bool known(const QString& route) const;
    // Removes the top entry and hands its awaited result (if any) to the waiting caller.
    void dropTop(const QVariant& result);
    void putOnTop(const QString& route, const QVariantMap& arguments, PendingResult* pending);

    QStringList m_stack;
    QList<PendingResult*> m_pending; // one per stack entry, null for unawaited entries
    QList<QVariantMap> m_arguments;  // one per stack entry
};
