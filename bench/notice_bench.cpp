// Making a hostile notice safe: the sanitizer on documents of the shapes that
// were slow (many links, deep formatting, tables, unclosed tags) at growing
// sizes up to the size cap. The time per byte stays flat: one pass.
#include <benchmark/benchmark.h>

#include <QString>

#include "screen/notification/notice_html.h"

namespace {

const char* const kShapes[] = {
    "<a href='https://maker.example/'>x</a>",
    "<b><i><u>",
    "<table><tr><td>",
    "<p><a>",
    "x<table background><>F",
};

void BM_NoticeSanitizer(benchmark::State& state)
{
    const QString unit = QString::fromLatin1(kShapes[state.range(0)]);
    const QString notice = unit.repeated(state.range(1) / unit.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(noticeSafeHtml(notice, QStringLiteral("too large")).size());
    state.SetBytesProcessed(state.iterations() * notice.size());
}
BENCHMARK(BM_NoticeSanitizer)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {16 << 10, 64 << 10, kMaxNoticeBytes - 64}})
    ->Unit(benchmark::kMillisecond);

} // namespace

// The deepest formatting the pre-check lets through, then text up to the cap.
void BM_NoticeSanitizerDeepestAllowed(benchmark::State& state)
{
    QString notice;
    for (int i = 0; i < 1000; ++i)
        notice += QStringLiteral("<b x=%1>").arg(i);
    notice += QString(kMaxNoticeBytes - 64 - notice.size(), QLatin1Char('x'));
    for (auto _ : state)
        benchmark::DoNotOptimize(noticeSafeHtml(notice, QStringLiteral("too large")).size());
    state.SetBytesProcessed(state.iterations() * notice.size());
}
BENCHMARK(BM_NoticeSanitizerDeepestAllowed)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
