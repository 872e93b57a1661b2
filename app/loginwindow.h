// TAutorization "Приветствие": the login window over the main window: the account list, the
// password, the reminders, the day, the turning network, and what each login does to the program.
#pragma once

#include <QDialog>
#include <functional>

#include "net/accounts.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace app {

class LoginAnimation;
class TMainForm;

// The main window waits for the login: its tabs and menus take no input until then. (The window
// itself stays enabled, or its own dialogs would be disabled with it.)
void setMainWindowUsable(TMainForm& main, bool usable);

class TAutorization : public QDialog
{
    Q_OBJECT
public:
    explicit TAutorization(TMainForm& main);

    static constexpr int kAutoLoginMs = 5000;

    // "Регистрация..." hands over to this window.
    void setRegistrationWindow(QDialog* registration) { m_registration = registration; }
    net::Login& login() { return m_login; }

    // The adapter address and the administrator's marker; tests give their own.
    std::function<QString()> adapterAddress;
    std::function<QString()> adminMarkerPath;

    QComboBox* ComboBox1 = nullptr;
    QLineEdit* Password = nullptr;
    QCheckBox* CheckBox2 = nullptr;  // "Показать пароль"
    QCheckBox* CheckBox1 = nullptr;  // "Помнить пароль"
    QCheckBox* CheckBox3 = nullptr;  // "Автовход"
    QPushButton* Button1 = nullptr;  // "Войти"
    QPushButton* Button2 = nullptr;  // "Регистрация..."
    QPlainTextEdit* Memo2 = nullptr;  // reminders
    QLabel* Label1 = nullptr;  // version
    QLabel* Label5 = nullptr;  // day
    LoginAnimation* Image1 = nullptr;
    QTimer* Timer1 = nullptr;  // autologin, once, 5 s after the window opens

    void FormShow();
    void ComboBox1Change(int index);
    void Button1Click();
    void Button2Click();
    void Timer1Timer();
    // The chosen entry: -1 when the list's text is no entry of it.
    int chosenEntry() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showPassword(bool shown);
    void apply(net::LoginOutcome outcome);
    void mainToLeftEdge(bool maximised);

    TMainForm& m_main;
    net::Login m_login;
    QDialog* m_registration = nullptr;
};

}  // namespace app
