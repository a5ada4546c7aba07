#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCborValue>
#include <QString>

#include <QCoro/QCoroTask>

#include "app/method_channel.h"

class LocalStoreDb;
struct DeepLinkServices;

// The deep-link hand-over between the engines. Every road a link takes (the
// shell's URL intake through the headless engine, a second instance, the command
// line, a QR image) ends in the pending links of the local store database,
// the only state the two engines share. The window's engine watches the file and
// hands each stored link to the deep-link receiver while the watch is on.
// All values are per engine; all operations run on the engine's thread.
class BackgroundSupport {
public:
    // The receiver of delivered links; it takes the link and returns at once.
    using Receiver = std::function<void(const QString& link)>;

    // Makes this engine's local store handle once (the file opens at the first
    // statement). Finishes before it returns.
    static QCoro::Task<> initializeLocalStoreDb();
    // This engine's handle, or null before initializeLocalStoreDb().
    static LocalStoreDb* localStoreDb();

    // Puts the link behind the pending ones in the local store; yields 1, or 0 when
    // the link is absent, this engine has no local store, or the store refused it
    // (too many pending: the window's engine tells the user).
    static QCoro::Task<qint64> pendingScheme(std::optional<QString> link);

    // Replaces the watch: ends the current one, keeps the receiver, and, while the
    // watch is switched on, takes the stored links at once, oldest first, and then
    // those that a change of the file brings; links the store refused are told to
    // the receiver on screen (SchemeHandleableWidget::refuse). Overlapping calls leave only the latest watch.
    static QCoro::Task<> watchDeliverScheme(Receiver receiver);
    // Switches the watch on (taking any stored link) and asks the shell for a link
    // it still holds ("pendingDeliverScheme" on the foreground channel).
    static QCoro::Task<> startDeliverWatch();
    // Switches the watch off; the receiver is kept.
    static QCoro::Task<> stopDeliverWatch();
    // Ends the current subscription.
    static QCoro::Task<> closeDeliverScheme();

    static bool isDeliverWatch();
    static bool isWatching();

    // Reads the oldest stored link and deletes exactly that row, in one statement: a
    // link stored by the other engine after it stays for the next read.
    static QCoro::Task<std::optional<QString>> takeDeliverScheme();

    // Makes the deep-link receiver (SchemeHandleableWidget) made with these
    // services the receiver of the watch while it exists.
    static void connectReceiver(DeepLinkServices& services);

    // The headless engine's handler of the background channel: "initialize",
    // "pushToken" and "deliverScheme" reply true; anything else gets an empty reply.
    static QCoro::Task<QCborValue> handleBackgroundCall(MethodCall call);
};
