#pragma once

#include <QString>

// A notice document made safe for the rich-text viewer: parsed by a real HTML
// parser and rebuilt from an allow-list of elements and attributes. Nothing in
// the result can load anything: no pictures, style sheets, scripts, frames,
// objects or SVG; the only URLs left are https links (for the viewer to hand to
// the link dispatch). The title is text. One pass over the document; a notice
// larger than kMaxNoticeBytes or nested deeper than kMaxNoticeDepth is replaced
// by `tooLargeText` (the catalog's "notice_too_large").
inline constexpr qsizetype kMaxNoticeBytes = 256 * 1024;
inline constexpr int kMaxNoticeDepth = 128;

QString noticeSafeHtml(const QString& html, const QString& tooLargeText);
