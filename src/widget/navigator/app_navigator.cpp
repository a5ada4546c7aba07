/*
 * Keeps the stack of open routes and asks for screens to be shown or removed through signals.
 * Three lists run in parallel, holding the route, its arguments and the result its opener waits
 * for, so putOnTop() and dropTop() change them together. Each operation updates the lists first,
 * then emits its request and then stackChanged(). A caller of pushNamed() stays suspended until
 * dropTop() finishes its pending result.
 */
#include "widget/navigator/app_navigator.h"

#include <QPointer>

#include "utils/log_print.h"
#include "widget/overlay/pending_result.h"

namespace {
QUrl screen(const char* path)
{
    return QUrl(QStringLiteral("qrc:/qml/screen/") + QLatin1String(path));
}
} // namespace

const QList<AppNavigator::Route>& AppNavigator::routes()
{
    static const QVariantMap touchSpeed{{QStringLiteral("measuringPeriod"), 10000}};
    // Static, so the pointers findRoute() returns into this table stay valid.
    static const QList<Route> table = {
        {QStringLiteral("/"), screen("splash/Splash.qml"), {}},
        {QStringLiteral("/intro"), screen("intro/Intro.qml"), {}},
        {QStringLiteral("/join"), screen("join/Join.qml"), {}},
        {QStringLiteral("/wallet_main"), screen("wallet/WalletMain.qml"), {}},
        {QStringLiteral("/coin_list_edit"), screen("wallet/WalletCoinOrderEdit.qml"), {}},
        {QStringLiteral("/settings"), screen("settings/Settings.qml"), {}},
        {QStringLiteral("/easteregg"), screen("debug/easteregg/TouchSpeedTest.qml"), touchSpeed},
        {QStringLiteral("/easteregg/tps"), screen("debug/easteregg/TouchSpeedTest.qml"), touchSpeed},
        {QStringLiteral("/wallet_detail"), screen("wallet_detail/WalletDetail.qml"), {}},
        {QStringLiteral("/web_browser"), screen("web/PlatformWebBrowser.qml"), {}},
    };
    return table;
}

const AppNavigator::Route* AppNavigator::findRoute(const QString& name)
{
    for (const Route& route : routes()) {
        if (route.name == name)
            return &route;
    }
    return nullptr;
}

bool AppNavigator::known(const QString& route) const
{
    if (findRoute(route))
        return true;
    printLine(QStringLiteral("[AppNavigator] unknown route : ") + route);
    return false;
}

QUrl AppNavigator::screenOf(const QString& route) const
{
    const Route* found = findRoute(route);
    return found ? found->screen : QUrl();
}

QVariantMap AppNavigator::propertiesOf(const QString& route) const
{
    const Route* found = findRoute(route);
    if (!found)
        return QVariantMap();
    QVariantMap properties = found->properties;
    // Arguments belong to the top screen only and override the table's values: "/easteregg" pushed
    // with a measuringPeriod of 5000 gets 5000 instead of 10000. A route that is not on top gets
    // the table's values alone.
    if (!m_stack.isEmpty() && m_stack.last() == route && m_arguments.size() == m_stack.size())
        properties.insert(m_arguments.last());
    return properties;
}

void AppNavigator::dropTop(const QVariant& result)
{
    // The stack must not be empty here; the callers check. The entry leaves the lists before its
    // result is finished, so code reacting to the result finds the stack without it.
    m_stack.removeLast();
    m_arguments.removeLast();
    if (m_pending.isEmpty())
        return;
    // Null for a screen put up by pushReplacementNamed() or restart(), which have no waiting
    // caller.
    if (PendingResult* pending = m_pending.takeLast())
        pending->finish(result);
}

void AppNavigator::putOnTop(const QString& route, const QVariantMap& arguments, PendingResult* pending)
{
    m_stack.append(route);
    m_arguments.append(arguments);
    m_pending.append(pending);
}

QCoro::Task<QVariant> AppNavigator::pushNamed(const QString& route, const QVariantMap& arguments)
{
    if (!known(route))
        co_return QVariant();
    QPointer<PendingResult> pending = new PendingResult(this);
    // Done before the signal so that a handler calling propertiesOf() for this route already gets
    // the arguments.
    putOnTop(route, arguments, pending.data());
    emit pushRequested(route);
    emit stackChanged();
    co_return co_await awaitResult(pending);
}

bool AppNavigator::pushReplacementNamed(const QString& route)
{
    if (!known(route))
        return false;
    // On an empty stack the route simply becomes the first screen. Otherwise whoever waits for the
    // replaced screen gets an invalid QVariant.
    if (!m_stack.isEmpty())
        dropTop({});
    putOnTop(route, QVariantMap(), nullptr);
    emit replaceRequested(route);
    emit stackChanged();
    return true;
}

bool AppNavigator::restart(const QString& route)
{
    if (!known(route))
        return false;
    // Ends the screens from the top down, giving each waiting caller an invalid QVariant. The
    // route was checked first, so an unknown name leaves the stack untouched.
    while (!m_stack.isEmpty())
        dropTop({});
    putOnTop(route, QVariantMap(), nullptr);
    emit resetRequested(route);
    emit stackChanged();
    return true;
}

bool AppNavigator::pop(const QVariant& result)
{
    // The last screen can't be popped: with one entry the result is discarded and false returned,
    // with two the lower one remains.
    if (m_stack.size() <= 1)
        return false;
    dropTop(result);
    emit popRequested();
    emit stackChanged();
    return true;
}
