// ChatInput: the rules of the chat's input box PostStr: the length counter, growth by
// lines, Enter, the miniblog wrap, and what each mode of the chat tab does to the input.
#pragma once

#include <QStringList>
#include <optional>

#include "common/colours.h"

namespace net {

class ChatStore;

// The exclusive modes of the chat tab: "Каналы", "Диалоги", "Миниблоги", "Дневник", "Города".
enum class ChatMode { Channels, Dialogues, Miniblogs, Diary, Towns };

// Heights of the input panel Panel16 and of the box PostStr.
struct InputGeometry
{
    int panel = 0;
    int box = 0;
    bool operator==(const InputGeometry&) const = default;
};

// What the grid StringGrid8 lists.
enum class GridList { Unchanged, Channels, Miniblogs, Towns };

// What pressing a mode button changes; an empty field is left as it is.
struct ModeEffect
{
    int postLimit = 0;  // 0: unchanged
    std::optional<int> fontSize;
    std::optional<InputGeometry> geometry;
    std::optional<bool> miniblogPanel;
    std::optional<bool> memoPanel;
    std::optional<bool> nickLabel;
    std::optional<common::Rgb> logBackground;
    GridList grid = GridList::Unchanged;
    bool sortChannels = false;
};

class ChatInput
{
public:
    explicit ChatInput(ChatStore& chat);

    static constexpr int kCountedLines = 13;
    static constexpr int kWrapColumn = 70;
    static constexpr int kLineHeight = 32;

    ChatMode mode() const { return m_mode; }
    // Miniblog or diary: the box writes diary entries, not chat lines.
    bool writesDiary() const { return m_mode == ChatMode::Miniblogs || m_mode == ChatMode::Diary; }
    // A mode button pressed; `logPlus`: "Лог +" is down.
    ModeEffect setMode(ChatMode mode, bool logPlus);

    // After the box changed: PostLength from its first 13 lines and the counter text; in the
    // chat modes a box of several lines grows.
    struct Measure
    {
        QString label;
        std::optional<InputGeometry> geometry;
    };
    Measure measure(const QStringList& blocks, int displayedLines);

    // Enter (with Ctrl or not) in the box.
    struct Enter
    {
        enum Action { None, Post, SaveDiary };
        Action action = None;
        QString text;  // Post: all lines joined without separators
        QStringList lines;  // SaveDiary: the box's lines
        QString label;
        std::optional<InputGeometry> geometry;
        bool clear = false;
        bool consumed = false;  // the key adds no line break to the box
    };
    Enter enter(const QStringList& blocks, bool ctrl);

    // In miniblog mode a blank typed beyond column 70 starts a new line.
    bool wrapsAt(int caretColumn, bool blankKey) const;
    // A click into the box in the diary modes enlarges it; pressing on the log shrinks it back.
    std::optional<InputGeometry> clicked() const;
    std::optional<InputGeometry> logPressed() const;

private:
    ChatStore& m_chat;
    ChatMode m_mode = ChatMode::Channels;
};

}  // namespace net
