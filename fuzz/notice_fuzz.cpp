// The notice sanitizer on hostile documents. Property: what comes out names no
// URL but https links, keeps no tag that loads or styles anything, and stays
// within the size cap's time (libFuzzer's per-input time-out).
#include <QRegularExpression>

#include "fuzz_common.h"
#include "screen/notification/notice_html.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString safe = noticeSafeHtml(fuzz::text(data, size), QStringLiteral("too large"));
    static const QRegularExpression loading(
        QStringLiteral(
            "<(img|image|script|style|link|iframe|frame|object|embed|svg|math|base|meta http|source|"
            "video|audio)\\b|<[a-z0-9]+[^>]*\\s(src|srcset|background|style|data|action|poster|xlink:href)="),
        QRegularExpression::CaseInsensitiveOption);
    if (safe.contains(loading))
        __builtin_trap();
    static const QRegularExpression href(QStringLiteral("\\shref=\"([^\"]*)\""));
    for (auto it = href.globalMatch(safe); it.hasNext();)
        if (!it.next().captured(1).startsWith(QLatin1String("https://")))
            __builtin_trap();
    return 0;
}
