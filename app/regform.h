// TRegForm "Регистрация нового Аккаунта": the fields of a new account, its keys, the town lists,
// the block appended to the account file and the request to the servent, whose answer turns
// the button into "Готово".
#pragma once

#include <QDialog>
#include <functional>

#include "net/accounts.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStringListModel;
class QTabWidget;
class QTimer;

namespace app {

class TMainForm;

class TRegForm : public QDialog
{
    Q_OBJECT
public:
    explicit TRegForm(TMainForm& main);

    static constexpr int kPostSovietShown = 459;
    static constexpr int kWorldShown = 8000;

    // The towns of the two lists (the towns tables of the maps fill them); the window shows
    // the first 459 and 8000 of them.
    void setTownLists(const QVector<net::RegTown>& postSoviet, const QVector<net::RegTown>& world);
    // "#regkey" code: the code in its field and "Готово" on the button.
    void setRegistrationKey(const QString& code);

    std::function<QString()> adapterAddress;
    net::Registration& registration() { return m_registration; }

    QLineEdit* LabeledEdit3 = nullptr;  // login
    QLineEdit* LabeledEdit4 = nullptr;  // pseudonym
    QLineEdit* LabeledEdit5 = nullptr;  // password
    QCheckBox* CheckBox2 = nullptr;  // "Запоминать пароль"
    QCheckBox* CheckBox3 = nullptr;  // "Показывать пароль"
    QLineEdit* LabeledEdit6 = nullptr;  // node identifier
    QLineEdit* LabeledEdit1 = nullptr;  // user identifier
    QLineEdit* LabeledEdit2 = nullptr;  // registration code
    QLineEdit* Edit1 = nullptr;  // public key
    QPushButton* Button2 = nullptr;  // "Сгенерировать открытый ключ"
    QLineEdit* LabeledEdit7 = nullptr;  // city
    QLineEdit* LabeledEdit8 = nullptr;  // latitude
    QLineEdit* LabeledEdit9 = nullptr;  // longitude
    QTabWidget* TownPages = nullptr;
    QListView* ListBox1 = nullptr;  // "Постсоветские"
    QListView* ListBox2 = nullptr;  // "Города мира"
    QPushButton* Button1 = nullptr;  // "Регистрация" / "Готово"
    QLabel* LabelStatus = nullptr;
    QTimer* Timer1 = nullptr;  // busy indicator, 200 ms

    void FormShow();
    void Button1Click();
    void Button2Click();
    void Timer1Timer();
    void townChosen(const QVector<net::RegTown>& towns, int row);
    void LabeledEdit7KeyUp();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TMainForm& m_main;
    net::Registration m_registration;
    QVector<net::RegTown> m_postSoviet;
    QVector<net::RegTown> m_world;
    QStringListModel* m_postSovietModel = nullptr;
    QStringListModel* m_worldModel = nullptr;
    int m_busyStep = 0;
};

}  // namespace app
