#pragma once

#include <QString>

// A notice body made safe for the rich-text viewer: it is parsed as HTML without
// loading anything, then written out again without pictures, background pictures,
// style sheets, scripts or frames, so showing it never reaches the network or a
// local file. Links stay, for the viewer to hand to the link dispatch.
QString noticeSafeHtml(const QString& html);
