// ChatInput: the input box's rules.
#include "net/chatinput.h"

#include "net/chatstore.h"

namespace net {

ChatInput::ChatInput(ChatStore& chat) : m_chat(chat) { }

ModeEffect ChatInput::setMode(ChatMode mode, bool logPlus)
{
    // The mode is stored before the effect is built, so writesDiary and wrapsAt reflect the new
    // mode at once.
    m_mode = mode;
    ModeEffect e;
    switch (mode) {
    case ChatMode::Channels:
        e.miniblogPanel = false;
        e.fontSize = 12;
        e.geometry = InputGeometry{33, 31};
        e.postLimit = 255;
        e.sortChannels = true;
        e.grid = GridList::Channels;
        e.logBackground = common::Rgb{0, 0, 0};
        // Back from the miniblogs, the nickname and the memos come back as they were.
        e.nickLabel = true;
        e.memoPanel = logPlus;
        break;
    case ChatMode::Miniblogs:
        e.miniblogPanel = true;
        e.fontSize = 11;
        e.memoPanel = false;
        e.nickLabel = false;
        e.postLimit = 960;
        e.grid = GridList::Miniblogs;
        break;
    // Diary sets only the panel, the geometry and the limit; the font, memos, nickname, log
    // background and grid list stay as the previous mode left them.
    case ChatMode::Diary:
        e.miniblogPanel = true;
        e.geometry = InputGeometry{100, 98};
        e.postLimit = 2000;
        break;
    case ChatMode::Dialogues:
        e.geometry = InputGeometry{33, 31};
        e.fontSize = 12;
        e.postLimit = 255;
        e.miniblogPanel = false;
        e.memoPanel = logPlus;
        e.nickLabel = true;
        e.logBackground = common::Rgb{30, 50, 60};
        e.grid = GridList::Channels;
        break;
    // Towns leaves postLimit at 0, so PostLimit keeps the value from the previous mode.
    case ChatMode::Towns:
        // The rooms take the place of the channel list; the channel memos go.
        e.memoPanel = false;
        e.logBackground = common::Rgb{20, 40, 30};
        e.grid = GridList::Towns;
        break;
    }
    if (e.postLimit)
        m_chat.PostLimit = static_cast<quint16>(e.postLimit);
    return e;
}

ChatInput::Measure ChatInput::measure(const QStringList& blocks, int displayedLines)
{
    int length = 0;
    // Only the first 13 blocks count, and the sum is capped at 65535 to fit the quint16 field. For
    // example, blocks "abc" and "de" with a limit of 255 give 5 and the label "5/255".
    for (int i = 0; i < kCountedLines && i < blocks.size(); ++i)
        length += int(blocks[i].size());
    m_chat.PostLength = static_cast<quint16>(std::min(length, 65535));
    Measure m;
    m.label = QString::number(m_chat.PostLength) + QLatin1Char('/') + QString::number(m_chat.PostLimit);
    // Three displayed lines give a panel of 3*32+4 = 100 and a box of 96; a single line or a diary
    // mode returns no geometry.
    if (!writesDiary() && displayedLines > 1)
        m.geometry = InputGeometry{displayedLines * kLineHeight + 4, displayedLines * kLineHeight};
    return m;
}

ChatInput::Enter ChatInput::enter(const QStringList& blocks, bool ctrl)
{
    Enter e;
    if (writesDiary()) {
        // consumed stays false, so the key inserts a line break into the entry.
        if (!ctrl)
            return e;  // a new line of the entry
        m_chat.PostLength = 0;
        // After a save, both diary modes set the limit to 960, including Diary, which had set it
        // to 2000.
        m_chat.PostLimit = 960;
        e.label = QStringLiteral("960");
        e.action = Enter::SaveDiary;
        e.lines = blocks;
        e.clear = true;
        e.consumed = true;
        return e;
    }
    m_chat.PostLength = 0;
    e.label = QString::number(m_chat.PostLimit);
    e.text = blocks.join(QString());
    // An empty box posts nothing but is still cleared and shrunk back to a single line.
    e.action = e.text.isEmpty() ? Enter::None : Enter::Post;
    e.clear = true;
    e.consumed = true;
    e.geometry = InputGeometry{30, kLineHeight};
    return e;
}

bool ChatInput::wrapsAt(int caretColumn, bool blankKey) const
{
    // Only miniblog mode wraps; diary mode does not.
    return m_mode == ChatMode::Miniblogs && blankKey && caretColumn > kWrapColumn;
}

std::optional<InputGeometry> ChatInput::clicked() const
{
    return writesDiary() ? std::optional(InputGeometry{292, 288}) : std::nullopt;
}

std::optional<InputGeometry> ChatInput::logPressed() const
{
    return writesDiary() ? std::optional(InputGeometry{33, 31}) : std::nullopt;
}

}  // namespace net
