#!/usr/bin/python3
"""A small scripted servent for screenshots and manual runs: listens on 127.0.0.1,
accepts one terminal, answers its greeting with a peer table and a few chat lines,
then keeps the connection open, printing what the terminal sends.

  scripted_servent.py [PORT]      (0 or nothing: an ephemeral port, printed first)
"""
import socket
import sys
import time

PEERS = [
    ("A1B2C3D4E5F6", "alice", "Onl", 2),
    ("0F1E2D3C4B5A", "boris", "Onl", 5),
    ("9988776655AA", "VirPeer01", "Onl", 1),
    ("1234567890AB", "vera_k", "Onl", 9),
    ("ABCDEF012345", "grisha", "Onl", 12),
    ("0F1E2D3C4B5A", "boris", "Off", 5),
    ("5566778899BB", "dmitry", "Onl", 4),
]
CHAT = [
    # type, channel, sender id, name, text
    ("Lx", 1, "SERVENT00001", "servent", "Связь с p2p сервентом установлена"),
    ("Mx", 3, "A1B2C3D4E5F6", "alice", "Всем привет! Кто сегодня в сети?"),
    ("Mx", 3, "0F1E2D3C4B5A", "boris", "Добрый вечер, чатлане."),
    ("Mx", 3, "1234567890AB", "vera_k", "Привет! Карты городов уже обновились?"),
    ("Mx", 5, "ABCDEF012345", "grisha", "Кто знает, где взять новый блок питания?"),
    ("Mx", 3, "ABCDEF012345", "grisha", "Обновились, смотрите F3"),
    ("Mx", 3, "5566778899BB", "dmitry", "<b>Разметка</b> в сообщении показывается как текст"),
    ("Mx", 6, "0F1E2D3C4B5A", "boris", "Вышла новая сборка клиента"),
    ("Mx", 3, "A1B2C3D4E5F6", "alice", "Спасибо! Пойду смотреть."),
    ("Sx", 1, "SERVENT00001", "servent", "#version 2.02.115"),
]


def line(number, kind, channel, text, sender="SERVENT00001", name="servent"):
    fields = [str(number), kind, str(channel), "0", sender, name, str(int(time.time()) % 100000), text]
    return ("\t".join(fields) + "\t").encode("cp1251")


def main():
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 0
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(1)
    print(server.getsockname()[1], flush=True)
    client, _ = server.accept()
    greeting = client.recv(4096)
    print("greeting:", greeting.decode("cp1251", "replace").replace("\t", "|"), flush=True)
    number = 100
    client.sendall(line(number, "Sx", 1, "#clpeerstab"))
    for peer_id, login, status, colour in PEERS:
        number += 1
        time.sleep(0.3)
        client.sendall(line(number, "Sx", 1, "#addpeer %s %s x %s %d" % (peer_id, login, status, colour)))
    # Two messages in one write: the terminal cuts them apart.
    batch = b""
    for kind, channel, sender, name, text in CHAT[:3]:
        number += 1
        batch += line(number, kind, channel, text, sender, name)
    client.sendall(batch)
    # The rest a little apart, as people type.
    for kind, channel, sender, name, text in CHAT[3:]:
        number += 1
        time.sleep(0.4)
        client.sendall(line(number, kind, channel, text, sender, name))
    client.settimeout(None)
    while True:
        data = client.recv(4096)
        if not data:
            break
        print("terminal:", data.decode("cp1251", "replace").replace("\t", "|"), flush=True)


if __name__ == "__main__":
    main()
