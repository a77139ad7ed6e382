// "Download from URL ..." end to end against a web server on the loopback
// interface: the dialog's status steps, what each failure says, what opens,
// and an aborted transfer that ends quietly and closes the connection.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <map>

#include "app/sample_images.h"
#include "app/url_download.h"
#include "app/url_download_dlg.h"
#include "tests/app/app_fixture.h"
#include "ui/controls/hover_icon_button.h"

namespace app::test {
namespace {

// A web server with canned answers by path. The headers go out with the
// first piece of the body; each further piece when the test asks for it
// (SendNextPiece), so the client sees the pieces one by one.
class LoopbackServer {
 public:
  // A default Answer is a 200 without a body; Respond adds one empty piece to it, so there is at
  // least one piece to send.
  struct Answer {
    int status = 200;
    QByteArray reason = "OK";
    std::vector<QByteArray> pieces;
    bool announce_length = true;
    // Takes effect only when announce_length is true; -1 means the sum of the pieces. A one-byte
    // body can so claim 3 GiB, and a body of 1000 bytes can claim 5000.
    qint64 announced = -1;   // a length to announce other than the body's
    QByteArray location;     // for redirects
    bool hold_open = false;  // keeps the connection open after the last piece

    // A 200 with the body in pieces, with or without its length.
    static Answer Body(std::vector<QByteArray> pieces, bool announce_length = true) {
      Answer answer;
      answer.pieces = std::move(pieces);
      answer.announce_length = announce_length;
      return answer;
    }
    // Another status with a short body.
    static Answer Status(int status, const QByteArray& reason) {
      Answer answer;
      answer.status = status;
      answer.reason = reason;
      answer.pieces = {reason};
      return answer;
    }
  };

  // No port is given to listen, so the system picks a free one and Url reads it back; the server
  // can be asked for addresses as soon as it is constructed.
  LoopbackServer() {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection())
        Accept(socket);
    });
  }

  QString Url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
  }

  // The next piece of the current answer, once the one before has arrived.
  void SendNextPiece() {
    // The client's progress steps call this also after the last piece, and after the socket is
    // gone; both must do nothing, or the index would run past the pieces.
    if (!socket_ || next_piece_ >= answer_.pieces.size())
      return;
    socket_->write(answer_.pieces[next_piece_++]);
    EndIfSent();
  }
  int Pieces() const { return static_cast<int>(answer_.pieces.size()); }
  bool ClientClosed() const { return client_closed_; }

  // Looked up when a request arrives, by the path exactly as sent, with its leading slash. A path
  // that has no entry gets a 404.
  std::map<QByteArray, Answer> answers;

 private:
  // The server follows one connection at a time: a new one replaces the socket and resets the
  // request and client_closed_. A redirect needs this, as each answer closes its connection and
  // the client must come back on another.
  void Accept(QTcpSocket* socket) {
    socket_ = socket;
    request_.clear();
    client_closed_ = false;
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
      // A disconnect counts as the client's doing only if the server had not begun to close the
      // connection itself in EndIfSent.
      if (!ending_)
        client_closed_ = true;
      // The socket is still emitting its signal here, so it can't be deleted directly. Once it is
      // gone, the QPointer socket_ turns null.
      socket->deleteLater();
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
      // A request may come in several reads, so they are gathered until the blank line that ends
      // the headers. From "GET /old.png HTTP/1.1" the second word, "/old.png", is the path.
      request_ += socket->readAll();
      if (request_.contains("\r\n\r\n"))
        Respond(request_.split(' ').value(1));
    });
  }

  void Respond(const QByteArray& path) {
    const auto it = answers.find(path);
    answer_ = it != answers.end() ? it->second : Answer::Status(404, "Not Found");
    if (answer_.pieces.empty())
      answer_.pieces.emplace_back();
    // The sum runs over all pieces and not just the first, so the client learns the full size
    // before the later pieces are sent.
    qint64 length = 0;
    for (const auto& piece : answer_.pieces)
      length += piece.size();
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer_.status) + " " + answer_.reason +
                      "\r\nConnection: close\r\n";
    if (answer_.announce_length) {
      head += "Content-Length: " +
              QByteArray::number(answer_.announced >= 0 ? answer_.announced : length) + "\r\n";
    }
    if (!answer_.location.isEmpty())
      head += "Location: " + answer_.location + "\r\n";
    ending_ = false;
    socket_->write(head + "\r\n" + answer_.pieces.front());
    next_piece_ = 1;
    EndIfSent();
  }

  // Closes once the last piece is written, unless the answer holds the connection open. For a body
  // without a length this close is what tells the client that the body is complete.
  void EndIfSent() {
    if (next_piece_ < answer_.pieces.size() || answer_.hold_open)
      return;
    // Set before disconnectFromHost, which can emit disconnected at once when nothing is left to
    // write; the handler would otherwise take it for the client's close. Bytes still waiting are
    // sent before the socket closes.
    ending_ = true;
    socket_->disconnectFromHost();
  }

  QTcpServer server_;
  QPointer<QTcpSocket> socket_;
  QByteArray request_;
  Answer answer_;
  size_t next_piece_ = 0;
  bool ending_ = false;
  bool client_closed_ = false;
};

// The download dialog with its status line recorded; each progress step lets
// the server send its next piece.
class RecordingDownloadDlg : public CUrlDownloadDlg {
 public:
  RecordingDownloadDlg(QWidget* parent, QStringList* statuses, LoopbackServer* server)
      : CUrlDownloadDlg(parent), statuses_(statuses), server_(server) {}
  // Progress texts such as "1000/5000" hold a slash, while "Connecting to site..." does not, so a
  // piece goes out only after the client has reported the one before. This keeps the pieces from
  // merging into one read and makes the list of statuses predictable.
  void SetStatus(const QString& text) override {
    CUrlDownloadDlg::SetStatus(text);
    statuses_->append(text);
    if (text.contains(QLatin1Char('/')))
      server_->SendNextPiece();
  }

 private:
  QStringList* statuses_;
  LoopbackServer* server_;
};

// Splits bytes into n pieces of nearly equal size.
std::vector<QByteArray> Split(const QByteArray& bytes, int n) {
  std::vector<QByteArray> pieces;
  // Rounds up, so there are never more than n pieces and the last may be shorter: 10 bytes in 3
  // give 4, 4 and 2. Few bytes can give fewer pieces (4 in 3 give 2 and 2), and empty input gives
  // none.
  const qsizetype size = (bytes.size() + n - 1) / n;
  for (qsizetype at = 0; at < bytes.size(); at += size)
    pieces.push_back(bytes.mid(at, size));
  return pieces;
}

// Runs the program with its download window replaced by the recording dialog, while RunUrlDownload
// still does the work. The dialog holds pointers to statuses and server, which live as long as the
// fixture.
class DownloadTest : public AppTest {
 protected:
  void ConfigureWindows(ProgramWindows& windows) override {
    windows.download_from_url = [this](QWidget* parent) {
      RecordingDownloadDlg dialog(parent, &statuses, &server);
      return RunUrlDownload(dialog);
    };
  }

  // Scripts the next dialog: type the address, press "Download", wait for
  // the end. The dialog's result and byte count are kept.
  void TypeAndDownload(const QString& address) {
    // Must be called before the command that opens the dialog, since the script runs while that
    // dialog is up. The fixture's members carry the outcome out to the test.
    dialogs->AnswerModal([this, address](QDialog& dialog) {
      auto& download = dynamic_cast<CUrlDownloadDlg&>(dialog);
      download.UrlEdit().setText(address);
      download.DownloadButton().click();
      // Client and server share this thread, so the transfer advances only while events are
      // pumped. The dialog hiding itself is the sign that the download has ended.
      EXPECT_TRUE(PumpUntil([&] { return !download.isVisible(); }));
      accepted = download.result() == QDialog::Accepted;
      byte_count = download.ByteCount();
      return accepted ? ui::IDOK : ui::IDCANCEL;
    });
  }

  QStringList statuses;
  LoopbackServer server;
  bool accepted = false;
  // Stays -1 until a scripted dialog has ended, which tells "never ran" from a download of 0
  // bytes.
  int byte_count = -1;
};

TEST_F(DownloadTest, EachAddressEndsAsItShould) {
  const QByteArray png = SampleResource(QStringLiteral("137"));
  // Listening and closing again yields a port on which nothing answers, for the "refused" case.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 refused_port = closed.serverPort();
  closed.close();

  using Answer = LoopbackServer::Answer;
  server.answers["/slides/cell.png"] = Answer::Body(Split(png, 3));
  server.answers["/nolength.png"] = Answer::Body(Split(png, 2), false);
  server.answers["/empty.png"] = Answer::Body({QByteArray()});
  server.answers["/garbage.png"] = Answer::Body({"this is not a picture at all"});
  server.answers["/noext"] = Answer::Body({png});
  Answer redirect = Answer::Status(302, "Found");
  redirect.location = "/slides/cell.png";
  server.answers["/old.png"] = redirect;
  Answer huge = Answer::Body({"x"});
  // 3 << 30 is 3221225472 bytes, or 3072 MB; the shift needs 64 bits as the value doesn't fit an
  // int. Only one byte is sent, so the refusal has to come from the announced length.
  huge.announced = qint64{3} << 30;
  server.answers["/huge.png"] = huge;
  const QString length = QString::number(png.size());
  // The first progress step equals the size of the first piece, so it is taken from the same Split
  // call that built the answer.
  const QString first = QString::number(Split(png, 3)[0].size());
  const QString half = QString::number(Split(png, 2)[0].size());

  const struct {
    const char* name;
    QString address;
    // Separate from documents: a dialog can end as accepted with nothing opened, as with the empty
    // body, the garbage and the address without a file type, where the transfer itself succeeded.
    bool accepted;         // how the dialog ended
    int documents;         // how many opened
    QStringList statuses;  // in order, among those shown
    QString message;       // the message shown (a part of it), or none
  } cases[] = {
      {"length",
       server.Url(QStringLiteral("/slides/cell.png")),
       true,
       1,
       {QStringLiteral("Connecting to site..."), first + QStringLiteral("/") + length,
        length + QStringLiteral("/") + length},
       {}},
      {"no length",
       server.Url(QStringLiteral("/nolength.png")),
       true,
       1,
       {half + QStringLiteral("/0"), length + QStringLiteral("/0")},
       {}},
      {"redirect",
       server.Url(QStringLiteral("/old.png")),
       true,
       1,
       {length + QStringLiteral("/") + length},
       {}},
      {"empty body",
       server.Url(QStringLiteral("/empty.png")),
       true,
       0,
       {QStringLiteral("Connecting to site...")},
       {}},
      {"404",
       server.Url(QStringLiteral("/missing.png")),
       false,
       0,
       {},
       QStringLiteral("The server answered 404 Not Found")},
      {"garbage",
       server.Url(QStringLiteral("/garbage.png")),
       true,
       0,
       {},
       QStringLiteral("Cannot open %1:\nit is not a PNG file")
           .arg(server.Url(QStringLiteral("/garbage.png")))},
      {"no file type",
       server.Url(QStringLiteral("/noext")),
       true,
       0,
       {},
       QStringLiteral("names no file type")},
      {"over 1 GiB",
       server.Url(QStringLiteral("/huge.png")),
       false,
       0,
       {},
       QStringLiteral("The file is too large: 3072 MB, more than the 1024 MB a download may "
                      "have.")},
      {"refused",
       QStringLiteral("http://127.0.0.1:%1/a.png").arg(refused_port),
       false,
       0,
       {},
       QStringLiteral("cannot connect to remote server")},
      {"no scheme",
       QStringLiteral("example.invalid/a.png"),
       false,
       0,
       {},
       QStringLiteral("cannot connect to remote server")},
      {"ftp",
       QStringLiteral("ftp://127.0.0.1/a.png"),
       false,
       0,
       {},
       QStringLiteral("cannot connect to remote server")},
  };
  Start();
  EXPECT_TRUE(frame()->QueryCommand(32862).enabled().value_or(false));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The statuses start afresh for each case, but documents and messages pile up over the loop,
    // so those are compared with their counts from before the case.
    statuses.clear();
    const size_t documents_before = documents().size();
    const qsizetype messages_before = MessageTexts().size();
    TypeAndDownload(c.address);
    frame()->ExecuteCommand(32862);
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(documents().size(), documents_before + c.documents);
    if (c.documents > 0) {
      // The title is the address as typed, also after a redirect: "/old.png" stays in the title
      // although the bytes came from "/slides/cell.png".
      EXPECT_EQ(last_document()->GetTitle(), c.address);
      EXPECT_EQ(byte_count, png.size());
    }
    // The statuses expected appear in this order.
    qsizetype at = 0;
    // Each search starts at the previous match, so other statuses may lie between the expected
    // ones but the order must hold.
    for (const QString& status : c.statuses) {
      at = statuses.indexOf(status, at);
      EXPECT_GE(at, 0) << status.toStdString() << " in " << statuses.join('|').toStdString();
    }
    if (c.message.isEmpty()) {
      EXPECT_EQ(MessageTexts().size(), messages_before);
    } else {
      // A hard stop, because the next line reads the last message, which need not belong to this
      // case if none was added.
      ASSERT_EQ(MessageTexts().size(), messages_before + 1);
      EXPECT_TRUE(MessageTexts().back().contains(c.message)) << MessageTexts().back().toStdString();
    }
  }
  // An answer left over would mean that one of the commands never opened its dialog.
  EXPECT_TRUE(dialogs->AllAnswersUsed());
}

TEST_F(DownloadTest, AnEmptyAddressLeavesTheDialogOpen) {
  Start();
  const qsizetype messages = MessageTexts().size();
  dialogs->AnswerModal([](QDialog& dialog) {
    auto& download = dynamic_cast<CUrlDownloadDlg&>(dialog);
    download.UrlEdit().clear();
    download.DownloadButton().click();
    // Gives anything the click may have queued a chance to run, so the checks below would notice a
    // transfer that starts late.
    Pump();
    EXPECT_TRUE(download.isVisible());
    EXPECT_TRUE(download.IsIdle());
    EXPECT_TRUE(download.DownloadButton().isEnabled());
    return ui::IDCANCEL;
  });
  frame()->ExecuteCommand(32862);
  EXPECT_TRUE(statuses.isEmpty());
  // The one document is there from Start; the download added none.
  EXPECT_EQ(documents().size(), 1u);
  EXPECT_EQ(MessageTexts().size(), messages);
}

TEST_F(DownloadTest, CancelEscapeOrClosingAbortsQuietlyAndDropsTheConnection) {
  // 5000 bytes announced, only the first 1000 ever sent.
  LoopbackServer::Answer slow = LoopbackServer::Answer::Body({QByteArray(1000, 'x')});
  slow.announced = 5000;
  // With 4000 bytes outstanding and the connection held open, neither side finishes by itself:
  // only the client's abort can end the transfer, and ending_ stays false so that ClientClosed
  // reports it.
  slow.hold_open = true;
  server.answers["/slow.png"] = slow;
  const struct {
    const char* name;
    std::function<void(CUrlDownloadDlg&)> close;
  } ways[] = {
      {"Cancel",
       [](CUrlDownloadDlg& d) {
         d.findChild<ui::CHoverIconButton*>(QStringLiteral("Cancel"))->click();
       }},
      {"Escape", [](CUrlDownloadDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
      {"close", [](CUrlDownloadDlg& d) { d.close(); }},
  };
  Start();
  const qsizetype messages = MessageTexts().size();
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    statuses.clear();
    // Starts as true so that the check for false after the command also proves that the script
    // ran.
    bool download_enabled = true;
    dialogs->AnswerModal([&](QDialog& dialog) {
      auto& download = dynamic_cast<CUrlDownloadDlg&>(dialog);
      download.UrlEdit().setText(server.Url(QStringLiteral("/slow.png")));
      download.DownloadButton().click();
      // Waits until the first 1000 bytes are in, so that each way of closing hits a running
      // transfer and not one still connecting.
      EXPECT_TRUE(PumpUntil([&] { return statuses.contains(QStringLiteral("1000/5000")); }));
      way.close(download);
      // Read before any more events are pumped, to catch the button while the abort is still under
      // way.
      download_enabled = download.DownloadButton().isEnabled();
      EXPECT_TRUE(PumpUntil([&] { return !download.isVisible(); }));
      return download.result() == QDialog::Accepted ? ui::IDOK : ui::IDCANCEL;
    });
    frame()->ExecuteCommand(32862);
    EXPECT_FALSE(download_enabled);
    EXPECT_EQ(statuses.back(), QStringLiteral("Aborting transfer..."));
    EXPECT_EQ(MessageTexts().size(), messages);
    EXPECT_EQ(documents().size(), 1u);
    // The server hears of the close only through its own socket's events, which may come after the
    // dialog has gone. Accept clears the flag for each connection, so an earlier round can't
    // satisfy this one.
    EXPECT_TRUE(PumpUntil([&] { return server.ClientClosed(); }));
  }
}

TEST_F(DownloadTest, APictureOfSeveralFramesOpensEachWhenAsked) {
  QTemporaryDir folder;
  std::string error;
  ASSERT_TRUE(WriteAnimatedGif(folder.filePath(QStringLiteral("ani.gif")), error)) << error;
  QFile gif(folder.filePath(QStringLiteral("ani.gif")));
  ASSERT_TRUE(gif.open(QIODevice::ReadOnly));
  server.answers["/anim.gif"] = LoopbackServer::Answer::Body({gif.readAll()});
  Start();
  // Answers the question about reading all images; it has to be in place before the command runs.
  dialogs->AnswerMessageBox(ui::IDOK);
  const QString address = server.Url(QStringLiteral("/anim.gif"));
  TypeAndDownload(address);
  frame()->ExecuteCommand(32862);
  EXPECT_EQ(MessageTexts().back(), QStringLiteral("File with 7 images. Read all?"));
  // The frames are read on the first document's worker.
  ASSERT_TRUE(PumpUntil([&] { return documents().size() == 8u; }));
  EXPECT_EQ(documents()[1]->GetTitle(), address);
  EXPECT_EQ(documents()[2]->GetTitle(), QStringLiteral("anim.gif (2)"));
  EXPECT_EQ(documents()[7]->GetTitle(), QStringLiteral("anim.gif (7)"));
}

// Uses UrlDownload without a dialog and with a limit of 1000 bytes. As no length is announced, the
// excess shows only while bytes arrive: 600 is within the limit, 1200 is not.
TEST(UrlDownload, ABodyWithoutLengthPastTheLimitFails) {
  LoopbackServer server;
  server.answers["/stream"] =
      LoopbackServer::Answer::Body({QByteArray(600, 'a'), QByteArray(600, 'b')}, false);
  // Empty until the end callback has run, which is what the wait below looks for. Like steps and
  // server, it is declared before the download whose callbacks refer to it.
  std::optional<UrlDownloadResult> end;
  QStringList steps;
  UrlDownload download(
      [&](qint64 received, qint64) {
        steps << QString::number(received);
        // The second piece is requested from within the first progress step, so the two can't
        // arrive as one block of 1200 bytes.
        server.SendNextPiece();
      },
      [&](const UrlDownloadResult& result) { end = result; }, 1000);
  download.Start(QUrl(server.Url(QStringLiteral("/stream"))));
  ASSERT_TRUE(ui::test::PumpUntil([&] { return end.has_value(); }));
  EXPECT_EQ(end->error,
            QStringLiteral("The file is too large: more than the 1000 bytes a download may have."));
  // The 600 bytes already received are not handed on with the error, and the piece that crosses
  // the limit is not reported as a step.
  EXPECT_TRUE(end->data.isEmpty());
  EXPECT_EQ(steps, QStringList{QStringLiteral("600")});
  EXPECT_FALSE(download.IsRunning());
}

}  // namespace
}  // namespace app::test
