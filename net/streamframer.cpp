// StreamFramer: message grammar over a byte stream.
#include "net/streamframer.h"

#include <cstring>

namespace net {
namespace {

// The kinds scan reports; kWord covers bare words, words with arguments and hash-block keys alike,
// and all of them reach the sink through frameMessage.
enum Kind { kChat, kWord, kOffer, kHeaderFile, kHeaderInfoblock };

constexpr int kKeyDigits = 32;

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// "Starts with `prefix`" (Complete), "could still become it" (Incomplete) or neither.
int prefixState(QByteArrayView v, const QByteArray& prefix)
{
    // For prefix "end", "endx" gives 1, "en" gives −1 and "ex" gives 0.
    if (v.size() >= prefix.size())
        return v.first(prefix.size()) == QByteArrayView(prefix) ? 1 : 0;
    return QByteArrayView(prefix).first(v.size()) == v ? -1 : 0;
}

// Position just past the n-th `c` in v, or -1.
qsizetype pastNth(QByteArrayView v, char c, int n, qsizetype from = 0)
{
    const char* data = v.data();
    qsizetype p = from;
    while (n > 0) {
        // A hit on the last byte leaves p at v.size(), so a further search yields −1; for "a#b#",
        // '#' and n = 2 the result is 4.
        const void* hit = p < v.size() ? std::memchr(data + p, c, static_cast<size_t>(v.size() - p)) : nullptr;
        if (!hit)
            return -1;
        p = static_cast<const char*>(hit) - data + 1;
        --n;
    }
    return p;
}

}  // namespace

FramerGrammar FramerGrammar::terminal()
{
    FramerGrammar g;
    g.chatFields = 8;
    g.words = {{wire::End, 0}, {wire::HashBlockOk, 0}};
    return g;
}

FramerGrammar FramerGrammar::servent()
{
    FramerGrammar g;
    g.chatFields = 7;
    g.digitLedFields = 5;
    g.hexKeys = true;
    g.skipStrayBreaks = true;
    g.longText = true;
    // Words are tried in list order and the first complete match wins; "#nickname Bob 3 " ends at
    // the second blank after the word, 16 bytes in all.
    g.words = {{wire::AcceptInfoblock, 0},
               {wire::DeclineInfoblock, 0},
               {wire::LoadInfoblocks, 0},
               {wire::GetProgramFile, 0},
               {wire::End, 0},
               {QByteArrayLiteral("#nickname "), 2}};
    return g;
}

StreamFramer::StreamFramer(FramerSink& sink, FramerGrammar grammar) : m_sink(sink), m_grammar(std::move(grammar)) { }

StreamFramer::Scan StreamFramer::scan(QByteArrayView v, qsizetype& length, int& kind) const
{
    auto byCount = [&](char c, int count, qsizetype from, qsizetype limit) {
        length = pastNth(v, c, count, from);
        // Complete at the count-th c counted from `from`; until then the fragment counts as
        // over-long only once it exceeds `limit`, and otherwise waits.
        if (length > 0)
            return Scan::Complete;
        return v.size() > limit ? Scan::Overlong : Scan::Incomplete;
    };
    // Transfer messages first: their keywords never begin a chat line.
    struct Prefixed
    {
        const QByteArray& prefix;
        int kind;
        int hashes;
        qsizetype limit;
    };
    const Prefixed prefixed[] = {
        {wire::FileHeader, kHeaderFile, headerHashCount(TransferHeader::File), kHeaderLimit},
        {wire::InfoblockHeader, kHeaderInfoblock, headerHashCount(TransferHeader::Infoblock), kHeaderLimit},
        {wire::InfoblockOffer, kOffer, 2, kLineLimit},
    };
    bool couldBePrefixed = false;
    for (const Prefixed& p : prefixed) {
        const int state = prefixState(v, p.prefix);
        if (state == 1) {
            kind = p.kind;
            return byCount('#', p.hashes, 0, p.limit);
        }
        couldBePrefixed = couldBePrefixed || state == -1;
    }
    for (const FramerGrammar::Word& w : m_grammar.words) {
        const int state = prefixState(v, w.word);
        if (state == 1) {
            kind = kWord;
            if (w.argCount == 0) {
                length = w.word.size();
                return Scan::Complete;
            }
            return byCount(' ', w.argCount, w.word.size(), kLineLimit);
        }
        couldBePrefixed = couldBePrefixed || state == -1;
    }
    // A fragment that could still become a keyword or word waits, so a read ending in "fi" is kept
    // rather than scanned as a chat line.
    if (couldBePrefixed)
        return Scan::Incomplete;

    const char* data = v.data();
    if (m_grammar.hexKeys && isHexDigit(data[0])) {
        qsizetype digits = 1;
        while (digits < v.size() && digits < kKeyDigits && isHexDigit(data[digits]))
            ++digits;
        // Every byte so far is a hex digit, at most 32 of them, and whether a blank follows is not
        // known yet.
        if (digits == v.size())
            return Scan::Incomplete;  // a key or a line: the next bytes tell
        // Exactly 32 digits and a blank form a 33-byte key message; any other run falls through to
        // chat-line scanning.
        if (digits == kKeyDigits && data[digits] == ' ') {
            kind = kWord;
            length = kKeyDigits + 1;
            return Scan::Complete;
        }
    }

    kind = kChat;
    // A chat line ends at its last TAB; a line of text without any TAB at its LF.
    const int fields = fieldsOf(v);
    int tabs = 0;
    qsizetype textStart = 0;
    for (qsizetype i = 0; i < v.size(); ++i) {
        const char c = data[i];
        if (c == '\t') {
            // The fields-th TAB ends the line, TAB included; after the TAB before it the text
            // field starts.
            if (++tabs == fields) {
                length = i + 1;
                return Scan::Complete;
            }
            if (tabs == fields - 1)
                textStart = i + 1;
        } else if (c == '\n' && tabs == 0) {
            // An LF ends the message only while no TAB has been seen, so an LF inside a field does
            // not.
            length = i + 1;
            return Scan::Complete;
        }
    }
    // Once the text field has begun within the first 255 bytes, the limit counts from its start: a
    // 100-byte prefix lets the fragment wait through 356 bytes.
    if (m_grammar.longText && tabs == fields - 1 && textStart <= kLineLimit)
        return v.size() - textStart > kTextLimit + 1 ? Scan::Overlong : Scan::Incomplete;
    return v.size() > kLineLimit ? Scan::Overlong : Scan::Incomplete;
}

int StreamFramer::fieldsOf(QByteArrayView v) const
{
    if (m_grammar.digitLedFields > 0 && !v.isEmpty() && v[0] >= '0' && v[0] <= '9')
        return m_grammar.digitLedFields;
    return m_grammar.chatFields;
}

qsizetype StreamFramer::feedData(QByteArrayView v)
{
    // Takes only what the transfer still expects: with 10 bytes remaining and 25 offered, 10 go
    // out as data and 15 are left for messages.
    const qsizetype n = static_cast<qsizetype>(std::min<qint64>(m_remaining, v.size()));
    m_remaining -= n;
    if (m_remaining == 0)
        m_inTransfer = false;
    if (n > 0)
        m_sink.frameTransferData(v.first(n));
    // The end is signalled once the count reaches zero; an empty view, as for a zero-size
    // transfer, signals it at once.
    if (!m_inTransfer)
        m_sink.frameTransferEnd();
    return n;
}

void StreamFramer::skipRestOfLine(QByteArrayView v, qsizetype& used)
{
    const char* data = v.data();
    // When the view runs out before the owed TABs, all of it is used and the remaining count
    // carries over to the next feed.
    while (used < v.size() && m_skipTabs > 0) {
        const void* hit = std::memchr(data + used, '\t', static_cast<size_t>(v.size() - used));
        if (!hit) {
            used = v.size();
            return;
        }
        used = static_cast<const char*>(hit) - data + 1;
        --m_skipTabs;
    }
}

qsizetype StreamFramer::consume(QByteArrayView v)
{
    // A sink callback that calls reset bumps the generation, and the loop stops before touching
    // the stale view.
    const quint64 generation = m_generation;
    qsizetype p = 0;
    while (p < v.size() && generation == m_generation) {
        if (m_skipTabs > 0) {
            skipRestOfLine(v, p);
            continue;
        }
        if (m_inTransfer) {
            p += feedData(v.sliced(p));
            continue;
        }
        if (m_grammar.skipStrayBreaks && (v[p] == '\t' || v[p] == '\r' || v[p] == '\n')) {
            ++p;
            continue;
        }
        qsizetype length = 0;
        int kind = kChat;
        const QByteArrayView rest = v.sliced(p);
        const Scan s = scan(rest, length, kind);
        if (s == Scan::Incomplete)
            break;
        if (s == Scan::Overlong) {
            // Handed on whole, as one read would have been; the rest of an
            // over-long chat line is then skipped so it cannot join the next line.
            // A servent takes a run without any TAB for noise, not for a line's start
            // (no first field is that long), and skips nothing after it.
            if (kind == kChat && (!m_grammar.skipStrayBreaks || rest.contains('\t')))
                m_skipTabs = fieldsOf(rest) - static_cast<int>(rest.count('\t'));
            p = v.size();
            m_sink.frameMessage(rest);
            break;
        }
        if (kind == kHeaderFile || kind == kHeaderInfoblock) {
            TransferHeader header;
            const QByteArray raw = rest.first(length).toByteArray();
            const QString refused = parseTransferHeader(
                raw, kind == kHeaderFile ? TransferHeader::File : TransferHeader::Infoblock, header);
            if (!refused.isEmpty()) {
                // Without a size the data cannot be told from what follows: drop it.
                m_dropRest = true;
                m_sink.frameHeaderRefused(raw, refused);
                return v.size();
            }
            p += length;
            m_inTransfer = true;
            m_remaining = header.size;
            m_sink.frameTransferStart(header);
            // A zero-size transfer starts and ends at once, unless the start callback reset the
            // framer.
            if (m_remaining == 0 && generation == m_generation)
                feedData({});
            continue;
        }
        p += length;
        m_sink.frameMessage(rest.first(length));
    }
    return p;
}

void StreamFramer::feed(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    m_dropRest = false;
    const quint64 generation = m_generation;
    // Without a waiting tail the bytes are scanned in place and only the unused remainder is
    // copied.
    if (m_tail.isEmpty()) {
        const qsizetype used = consume(bytes);
        if (!m_dropRest && generation == m_generation && used < bytes.size())
            m_tail = bytes.sliced(used).toByteArray();
        return;
    }
    QByteArray buffer = std::move(m_tail);
    m_tail = QByteArray();
    buffer.append(bytes);
    const qsizetype used = consume(buffer);
    // After a reset during consume the generation differs, so the stale buffer is not kept as a
    // tail.
    if (!m_dropRest && generation == m_generation && used < buffer.size())
        m_tail = buffer.sliced(used);
}

void StreamFramer::flushTail()
{
    // Clearing the skip count lets the next bytes start a fresh message even when an over-long
    // line's TABs never came.
    m_skipTabs = 0;
    if (m_tail.isEmpty())
        return;
    const QByteArray message = std::move(m_tail);
    m_tail = QByteArray();
    m_sink.frameMessage(message);
}

void StreamFramer::abandonTransfer()
{
    m_inTransfer = false;
    m_remaining = 0;
}

void StreamFramer::reset()
{
    // The bumped generation stops any consume or feed still running beneath the current callback.
    ++m_generation;
    m_tail.clear();
    m_inTransfer = false;
    m_remaining = 0;
    m_skipTabs = 0;
    m_dropRest = false;
}

}  // namespace net
