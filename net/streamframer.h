// StreamFramer: cuts the servent's byte stream into messages by the message grammar.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include "net/protocol.h"

namespace net {

// Receives what the framer finds, in stream order.
class FramerSink
{
public:
    virtual ~FramerSink() = default;
    // A complete message (a chat line, a bare word, an offer, or a fragment that
    // could not complete and is handed on whole).
    virtual void frameMessage(QByteArrayView message) = 0;
    // A valid transfer header; exactly header.size data bytes follow.
    virtual void frameTransferStart(const TransferHeader& header) = 0;
    virtual void frameTransferData(QByteArrayView bytes) = 0;
    // The announced number of data bytes has arrived.
    virtual void frameTransferEnd() = 0;
    // A header whose size is not acceptable; the bytes that came with it are dropped.
    virtual void frameHeaderRefused(const QByteArray& header, const QString& reason) = 0;
};

// What the stream may carry. The terminal reads the servent's eight-field lines;
// a servent reads the terminals' seven-field lines and their bare words.
struct FramerGrammar
{
    int chatFields = 8;
    // A line that begins with a decimal digit has this many fields instead (the
    // servent's own five-field form: channel first); 0: no such lines.
    int digitLedFields = 0;
    // 32 hexadecimal digits and a blank are one message (the keys of a hash-block
    // upload, which travel without any field structure).
    bool hexKeys = false;
    // TAB, CR and LF where a message would begin are passed over (a key group's
    // line ends in a second TAB; a line typed by hand ends in CR LF).
    bool skipStrayBreaks = false;
    // Words that stand alone; a word with arguments ends at its argCount-th blank.
    struct Word
    {
        QByteArray word;
        int argCount = 0;
    };
    QList<Word> words;
    // The last field of a chat line may hold a text of kTextLimit characters beyond
    // the kLineLimit that bounds the fields before it (a servent reading terminals).
    bool longText = false;

    static FramerGrammar terminal();
    static FramerGrammar servent();
};

// TCP carries no message boundaries: one read may hold several messages or part
// of one. The framer keeps the incomplete tail and finishes it with later bytes:
//  - a chat line is complete after its chatFields-th TAB;
//  - a known word is complete as soon as its bytes (and arguments) are there;
//  - "proverkaIB#" id "#" is complete at its second "#";
//  - "file#"/"infoblock#" headers are complete at their last "#" and are followed
//    by exactly the announced number of data bytes, which go out as data;
//  - a line of text without TAB ending in LF is complete at the LF.
// A tail that cannot complete (no terminator within 255 bytes, 2048 for headers)
// is handed on whole as one message; so is a tail that waited too long (the
// owner calls flushTail when no bytes came for a few seconds).
class StreamFramer
{
public:
    explicit StreamFramer(FramerSink& sink, FramerGrammar grammar = FramerGrammar::terminal());

    void feed(QByteArrayView bytes);

    // Bytes of an unfinished message are waiting.
    bool hasTail() const { return !m_tail.isEmpty() || m_skipTabs > 0; }
    // Hands the waiting bytes on as one message.
    void flushTail();
    // Data bytes still expected by the transfer in progress.
    qint64 transferRemaining() const { return m_remaining; }
    bool inTransfer() const { return m_inTransfer; }
    // Stops expecting the rest of a transfer; later bytes are messages again.
    void abandonTransfer();
    // Forgets everything (a new connection).
    void reset();

private:
    enum class Scan { Complete, Incomplete, Overlong };
    // Looks at the start of `v`; on Complete sets `length` to the message's size.
    Scan scan(QByteArrayView v, qsizetype& length, int& kind) const;
    // The number of TAB-terminated fields of the chat line that `v` begins.
    int fieldsOf(QByteArrayView v) const;
    // Consumes messages from `v`; returns how many bytes were used.
    qsizetype consume(QByteArrayView v);
    qsizetype feedData(QByteArrayView v);
    void skipRestOfLine(QByteArrayView v, qsizetype& used);

    FramerSink& m_sink;
    FramerGrammar m_grammar;
    QByteArray m_tail;
    bool m_inTransfer = false;
    qint64 m_remaining = 0;
    // TABs still to skip of an over-long chat line already handed on.
    int m_skipTabs = 0;
    bool m_dropRest = false;
    // Counts resets, so a feed that a callback reset stops at once.
    quint64 m_generation = 0;
};

}  // namespace net
