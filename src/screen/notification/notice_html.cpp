/*
 * Turns a notice's HTML into a new document that holds listed elements and escaped text.
 * noticeSafeHtml first measures the raw bytes, then parses them with gumbo, and takes the title
 * text and the rebuilt body out of the tree before the tree is freed. Text and attribute values
 * pass through appendEscaped and tag names come from gumbo's own table, so source markup is not
 * copied across as it stands. A refusal at one of these steps ends in the same short document,
 * made by tooLarge.
 */
#include "screen/notification/notice_html.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QUrl>

#include <gumbo.h>

namespace {

// Elements that are rebuilt, with the attributes each may keep. Everything else
// is dropped: its tag always, its content too when it is one of kDroppedWhole.
struct Allowed {
    GumboTag tag;
    // Compared exactly with gumbo's attribute names, which the parser has lower-cased, so entries
    // must be lower case. An empty list means the tag is written bare.
    std::initializer_list<const char*> attributes;
};

// An element that is neither here nor in kDroppedWhole, such as a font element, loses its tag but
// keeps its content: rebuild still walks its children.
const std::initializer_list<Allowed> kAllowed = {
    {GUMBO_TAG_P, {"align", "dir"}},
    {GUMBO_TAG_BR, {}},
    {GUMBO_TAG_HR, {}},
    {GUMBO_TAG_B, {}},
    {GUMBO_TAG_STRONG, {}},
    {GUMBO_TAG_I, {}},
    {GUMBO_TAG_EM, {}},
    {GUMBO_TAG_U, {}},
    {GUMBO_TAG_S, {}},
    {GUMBO_TAG_STRIKE, {}},
    {GUMBO_TAG_DEL, {}},
    {GUMBO_TAG_INS, {}},
    {GUMBO_TAG_SUB, {}},
    {GUMBO_TAG_SUP, {}},
    {GUMBO_TAG_SMALL, {}},
    {GUMBO_TAG_BIG, {}},
    {GUMBO_TAG_SPAN, {"dir"}},
    {GUMBO_TAG_DIV, {"align", "dir"}},
    {GUMBO_TAG_CENTER, {}},
    {GUMBO_TAG_BLOCKQUOTE, {}},
    {GUMBO_TAG_PRE, {}},
    {GUMBO_TAG_CODE, {}},
    {GUMBO_TAG_H1, {"align"}},
    {GUMBO_TAG_H2, {"align"}},
    {GUMBO_TAG_H3, {"align"}},
    {GUMBO_TAG_H4, {"align"}},
    {GUMBO_TAG_H5, {"align"}},
    {GUMBO_TAG_H6, {"align"}},
    {GUMBO_TAG_UL, {}},
    {GUMBO_TAG_OL, {}},
    {GUMBO_TAG_LI, {}},
    {GUMBO_TAG_DL, {}},
    {GUMBO_TAG_DT, {}},
    {GUMBO_TAG_DD, {}},
    {GUMBO_TAG_TABLE, {"border", "cellpadding", "cellspacing", "width"}},
    {GUMBO_TAG_CAPTION, {}},
    {GUMBO_TAG_THEAD, {}},
    {GUMBO_TAG_TBODY, {}},
    {GUMBO_TAG_TFOOT, {}},
    {GUMBO_TAG_TR, {}},
    {GUMBO_TAG_TH, {"colspan", "rowspan", "align", "valign"}},
    {GUMBO_TAG_TD, {"colspan", "rowspan", "align", "valign"}},
    {GUMBO_TAG_A, {"href"}},
};

// Containers whose content is never text of the notice.
const std::initializer_list<GumboTag> kDroppedWhole = {
    GUMBO_TAG_HEAD,    GUMBO_TAG_SCRIPT,   GUMBO_TAG_STYLE,    GUMBO_TAG_TEMPLATE, GUMBO_TAG_NOSCRIPT,
    GUMBO_TAG_IFRAME,  GUMBO_TAG_FRAME,    GUMBO_TAG_FRAMESET, GUMBO_TAG_OBJECT,   GUMBO_TAG_EMBED,
    GUMBO_TAG_APPLET,  GUMBO_TAG_SVG,      GUMBO_TAG_MATH,     GUMBO_TAG_AUDIO,    GUMBO_TAG_VIDEO,
    GUMBO_TAG_CANVAS,  GUMBO_TAG_SELECT,   GUMBO_TAG_TEXTAREA, GUMBO_TAG_TITLE,    GUMBO_TAG_XMP,
    GUMBO_TAG_NOEMBED, GUMBO_TAG_NOFRAMES,
};

// Finds the element's rule, or null when its tag must not be written. The pointer leads into the
// static table, so it stays valid.
const Allowed* allowed(const GumboElement& element)
{
    // SVG and MathML elements can share a tag value with an HTML one (both HTML and SVG have an
    // "a"), so the namespace is compared before the tag.
    if (element.tag_namespace != GUMBO_NAMESPACE_HTML)
        return nullptr;
    for (const Allowed& a : kAllowed)
        if (a.tag == element.tag)
            return &a;
    return nullptr;
}

// True when the element goes together with its whole subtree. rebuild asks this before it looks
// for a rule, so this list wins over kAllowed.
bool droppedWhole(const GumboElement& element)
{
    if (element.tag_namespace != GUMBO_NAMESPACE_HTML)
        return true; // SVG and MathML content
    for (GumboTag tag : kDroppedWhole)
        if (tag == element.tag)
            return true;
    return false;
}

// These have no content and no end tag. rebuild does not put them on its stack, because an end tag
// would be written when they leave it, and HTML parsers read a br end tag as another line break.
bool isVoid(GumboTag tag)
{
    return tag == GUMBO_TAG_BR || tag == GUMBO_TAG_HR;
}

// Escapes for both uses, element text and double-quoted attribute values. Gumbo has already
// decoded the entities, so a less-than sign that the source spelled as an entity arrives here as
// the bare character and would start a real tag if it were copied unchanged.
void appendEscaped(QByteArray& out, const char* text)
{
    for (const char* c = text; *c; ++c) {
        switch (*c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += *c;
        }
    }
}

// An attribute's value as it may stay: links https only, other values plain
// words and numbers.
std::optional<QByteArray> keptValue(const char* name, const char* value)
{
    const QByteArray text(value);
    if (qstrcmp(name, "href") == 0) {
        // A relative link has no scheme and therefore fails the https test below.
        const QUrl url(QString::fromUtf8(text).trimmed(), QUrl::StrictMode);
        // User info is refused because the text before the "@" can look like a host while the link
        // leads to the one after it.
        if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
            url.host().isEmpty() || !url.userInfo().isEmpty())
            return std::nullopt;
        // Writes QUrl's own spelling of the link, with special characters percent-encoded, instead
        // of the source text.
        return url.toString(QUrl::FullyEncoded).toUtf8();
    }
    // "50%", "center" and "-1" pass; "1.5" and "a b" do not, because of the dot and the space. An
    // empty value passes too and is kept as empty.
    for (const char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '%' || c == '-'))
            return std::nullopt;
    return text;
}

// Writes the start tag with the attributes that are both listed in the rule and accepted by
// keptValue. A refused value drops its attribute, not the element: an "a" whose href is refused
// stays as a tag without a link.
void openTag(QByteArray& out, const GumboElement& element, const Allowed& rule)
{
    out += '<';
    out += gumbo_normalized_tagname(element.tag);
    for (unsigned i = 0; i < element.attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        bool listed = false;
        for (const char* name : rule.attributes)
            listed = listed || qstrcmp(name, attribute->name) == 0;
        if (!listed)
            continue;
        const std::optional<QByteArray> value = keptValue(attribute->name, attribute->value);
        if (!value)
            continue;
        out += ' ';
        out += attribute->name;
        out += "=\"";
        appendEscaped(out, value->constData());
        out += '"';
    }
    out += '>';
}

// Depth-first search with its own stack, so deep nesting costs heap and not call stack. Returns
// null when the document has no HTML title.
const GumboNode* findTitle(const GumboNode* root)
{
    std::vector<const GumboNode*> stack{root};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT)
            continue;
        // SVG has a title element of its own, which is not the document's.
        if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_TITLE &&
            node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML)
            return node;
        const GumboVector& children =
            node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
        // Pushed from last to first, so the first child is popped first and the search meets the
        // nodes in document order.
        for (unsigned i = children.length; i > 0; --i)
            stack.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
    }
    return nullptr;
}

// When tooDeep is set, body stops in the middle with elements still open and must not be used.
struct Rebuilt {
    QByteArray body;
    bool tooDeep = false;
};

// The body rebuilt from the allow-list, walked with a stack of its own (no
// recursion, whatever the nesting): one pass over the tree.
Rebuilt rebuild(const GumboNode* body)
{
    Rebuilt result;
    struct Step {
        const GumboNode* node;
        unsigned next; // the next child to visit
        bool kept;     // its tag was written
    };
    // The body element is the bottom entry with kept false, since document() writes the body tags
    // itself.
    std::vector<Step> stack{{body, 0, false}};
    while (!stack.empty()) {
        // This reference is valid until the push_back below, which may move the vector's storage.
        // That is why next is advanced before the push and top is not used after it.
        Step& top = stack.back();
        const GumboVector& children = top.node->v.element.children;
        // The children are done. The end tag is written just for an element whose start tag was
        // written, which keeps the output balanced.
        if (top.next >= children.length) {
            if (top.kept)
                result.body += QByteArray("</") + gumbo_normalized_tagname(top.node->v.element.tag) + '>';
            stack.pop_back();
            continue;
        }
        const auto* child = static_cast<const GumboNode*>(children.data[top.next++]);
        switch (child->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            appendEscaped(result.body, child->v.text.text);
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            const GumboElement& element = child->v.element;
            if (droppedWhole(element))
                break;
            // The body counts as one level, and so do elements whose tag is dropped. With a limit
            // of 128, the body and 127 nested elements fit; a further element inside them, even a
            // br, sets tooDeep.
            if (stack.size() >= static_cast<size_t>(kMaxNoticeDepth)) {
                result.tooDeep = true;
                return result;
            }
            const Allowed* rule = allowed(element);
            if (rule)
                openTag(result.body, element, *rule);
            if (rule && isVoid(element.tag))
                break;
            // An element without a rule is pushed as well, with kept false, so its children are
            // still visited.
            stack.push_back({child, 0, rule != nullptr});
            break;
        }
        default: // comments, the document
            break;
        }
    }
    return result;
}

// An upper bound of how deep the markup nests, read in one pass before parsing:
// start tags (but the empty ones) count up, end tags down. The HTML parser's work
// grows with the square of the open elements (formatting elements are looked
// through at every new element), so markup that could nest deeper than
// kMaxNoticeOpenTags is not parsed at all.
constexpr int kMaxNoticeOpenTags = 1024;

// In a p that holds a b, the count goes to 1, then 2, and back to 1 at the b's end tag. A count of
// 1024 is accepted; reaching 1025 refuses the input.
bool nestsTooDeep(const QByteArray& input)
{
    static const QByteArrayList empty = {"br",   "hr",  "img",   "input",  "meta",  "link",  "wbr",   "area",
                                         "base", "col", "embed", "source", "track", "param", "keygen"};
    int depth = 0;
    const qsizetype size = input.size();
    for (qsizetype i = 0; i + 1 < size; ++i) {
        if (input[i] != '<')
            continue;
        if (input[i + 1] == '/') {
            depth = std::max(0, depth - 1);
            continue;
        }
        qsizetype end = i + 1;
        while (end < size && std::isalnum(static_cast<unsigned char>(input[end])))
            ++end;
        // Without a name after the sign, as in "< 3" or a comment, nothing is counted. Names
        // longer than ten characters cannot be in the list, so they skip the copy and the lookup.
        // Empty elements such as br hold no content and do not count.
        if (end == i + 1 || end - i - 1 > 10 || !empty.contains(input.mid(i + 1, end - i - 1).toLower())) {
            if (end > i + 1 && ++depth > kMaxNoticeOpenTags)
                return true;
        }
    }
    return false;
}

// Puts both arguments in as they are: the title must already be escaped, and the body must be
// markup built here.
QString document(const QString& escapedTitle, const QByteArray& body)
{
    return QStringLiteral("<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>") + escapedTitle +
           QStringLiteral("</title></head><body>") + QString::fromUtf8(body) +
           QStringLiteral("</body></html>\n");
}

QString tooLarge(const QString& text)
{
    return document(QString(), "<p>" + text.toHtmlEscaped().toUtf8() + "</p>");
}

} // namespace

// The size is measured in UTF-8 bytes, not characters: at three bytes for a Korean syllable, the
// limit of 262144 bytes is passed after 87381 syllables.
QString noticeSafeHtml(const QString& html, const QString& tooLargeText)
{
    const QByteArray input = html.toUtf8();
    if (input.size() > kMaxNoticeBytes || nestsTooDeep(input))
        return tooLarge(tooLargeText);
    GumboOptions options = kGumboDefaultOptions;
    // The parse errors are not read here, so gumbo is told to keep none.
    options.max_errors = 0;
    GumboOutput* output =
        gumbo_parse_with_options(&options, input.constData(), static_cast<size_t>(input.size()));
    if (!output)
        return tooLarge(tooLargeText);

    // Copies the title's text out of the tree. The entities are decoded by now, so the text is
    // escaped again before it goes into the new title element.
    QByteArray title;
    if (const GumboNode* node = findTitle(output->document)) {
        const GumboVector& children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE)
                appendEscaped(title, child->v.text.text);
        }
    }
    // Stays null when the root has no body, as with a frameset page; the result is then an empty
    // body.
    const GumboNode* body = nullptr;
    const GumboVector& top = output->root->v.element.children;
    for (unsigned i = 0; i < top.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(top.data[i]);
        if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_BODY)
            body = child;
    }
    const Rebuilt rebuilt = body ? rebuild(body) : Rebuilt{};
    // Frees the nodes, so it must come after the title and the body were copied. It takes the same
    // options as the parse, because they carry the allocator.
    gumbo_destroy_output(&options, output);
    if (rebuilt.tooDeep)
        return tooLarge(tooLargeText);
    return document(QString::fromUtf8(title), rebuilt.body);
}
