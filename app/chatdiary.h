// ChatDiary: the diary as the chat tab's miniblog and diary modes see it.
#pragma once

#include "net/chatgrids.h"
#include "net/settings.h"

namespace views {
class Diary;
}
namespace views_ui {
class ChartsTab;
}

namespace app {

class ChatDiary : public net::DiaryLink
{
public:
    ChatDiary(views::Diary& diary, views_ui::ChartsTab& charts, const net::Identity& identity);

    // Saves the lines as today's newest entry and shows today on the diary page.
    void saveEntry(const QStringList& lines) override;
    // The entries from today's newest backwards, each under the user's nickname.
    QVector<net::MiniblogEntry> entries() override;

private:
    views::Diary& m_diary;
    views_ui::ChartsTab& m_charts;
    const net::Identity& m_identity;
};

}  // namespace app
