"""A local SMTP server for the e-mail tests: listens on 127.0.0.1 at a free
port, accepts the login mailer/secret (without TLS), and stores every
message it receives, with its envelope, in the folder given. Prints the
port once it is ready and runs until its standard input closes."""
import os
import socket
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Sink:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        head = "X-Envelope-From: %s\r\nX-Envelope-To: %s\r\nX-Authenticated: %s\r\n" % (
            envelope.mail_from, ",".join(envelope.rcpt_tos), "yes" if session.authenticated else "no")
        path = os.path.join(self.folder, "mail%d.eml" % self.count)
        with open(path + ".part", "wb") as f:
            f.write(head.encode() + envelope.original_content)
        os.rename(path + ".part", path)
        return "250 OK"


def authenticate(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.login == b"mailer" and auth_data.password == b"secret"
    return AuthResult(success=ok)


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def main():
    folder = sys.argv[1]
    for _ in range(20):
        port = free_port()
        controller = Controller(Sink(folder), hostname="127.0.0.1", port=port, authenticator=authenticate,
                                auth_require_tls=False)
        try:
            controller.start()
            break
        except Exception:
            continue
    else:
        sys.exit(1)
    print(port, flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
