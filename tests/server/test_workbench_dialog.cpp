// The built tlmp in interactive mode, driven as the workbench drives it:
// through the dialogue files, and through a socket on which the test
// listens.
#include "tests/server/tlmp_runner.h"
#include "tests/support/closed_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>

namespace {

const std::string stop = requests("<STOP_PROCESS/>");
const std::string stop_answer = answers_document({info("Fin du process.exe")});

// A short polling period, so that the waits of the dialogue pass quickly.
void fast_parameters(TlmpRunner& r)
{
    r.write("params.xml", "<INIT_PARAMETERS><TEMPO>2</TEMPO></INIT_PARAMETERS>");
}

TEST(WorkbenchFileDialog, RequestsRenamedInAnswersRenamedOut)
{
    TlmpRunner r;
    fast_parameters(r);
    r.write("temp_xv.txt", "stale working file");
    r.start({"-config", "params.xml"});
    for (int i = 0; i < 3; ++i) {
        r.drop("request.xml", requests("<VERSION_PROCESS/>"));
        ASSERT_TRUE(r.wait_for("result.xml")) << i;
        EXPECT_EQ(r.file("result.xml"), answers_document({info("1.0.0.0")}));
        std::filesystem::remove(r.path("result.xml")); // the workbench takes it
    }
    r.write("result.xml", "left by the workbench");
    r.drop("request.xml", stop);
    EXPECT_EQ(r.finish(), 0);
    EXPECT_EQ(r.file("result.xml"), stop_answer);
    EXPECT_FALSE(r.exists("temp_xv.txt"));
    EXPECT_FALSE(r.exists("request.xml"));
    EXPECT_EQ(r.out(), "");
}

// The marker of an answers document (MARKER_n, answered as an unknown
// request), -1 when it has none.
int marker_of(const std::string& answers)
{
    const size_t at = answers.find("'MARKER_");
    return at == std::string::npos ? -1 : std::atoi(answers.c_str() + at + 8);
}

TEST(WorkbenchFileDialog, ARequestDroppedAsThePreviousIsTakenIsAnswered)
{
    // The workbench drops each request the moment the previous one has gone,
    // while the server still works on that one, and takes each answer away
    // as it appears.  Every request is answered, in order: the end of a
    // document removes no request.xml that came after its own (the server
    // would then wait for ever).
    TlmpRunner r;
    r.write("params.xml", "<INIT_PARAMETERS><TEMPO>2</TEMPO><DEBUG>5</DEBUG></INIT_PARAMETERS>");
    r.write("sem_in.txt", "");
    r.start({"-config", "params.xml"});
    constexpr int count = 100;
    std::string work; // so that an answer stands a while before the next one replaces it
    for (int k = 0; k < 50; ++k)
        work += "<VERSION_PROCESS/>";
    std::atomic<bool> done{false};
    std::thread workbench([&] {
        for (int i = 0; i < count && !done; ++i) {
            r.drop("request.xml", requests(work + "<MARKER_" + std::to_string(i) + "/>"));
            while (r.exists("request.xml") && !done)
                std::this_thread::yield();
        }
    });
    std::vector<int> taken;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((taken.empty() || taken.back() != count - 1) && std::chrono::steady_clock::now() < end) {
        std::error_code ec;
        std::filesystem::rename(r.path("result.xml"), r.path("taken.xml"), ec);
        if (!ec)
            taken.push_back(marker_of(r.file("taken.xml")));
        std::this_thread::yield();
    }
    done = true;
    workbench.join();
    r.drop("request.xml", stop);
    EXPECT_EQ(r.finish(), 0);
    // Each answer the workbench took is the next one it had not seen, up to
    // the last request.  On a busy machine an answer may be replaced by the
    // next before it is taken: the numbered copies of the answers (DEBUG 5)
    // show that every request was answered, in order.
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back(), count - 1);
    EXPECT_TRUE(std::is_sorted(taken.begin(), taken.end()) &&
                std::adjacent_find(taken.begin(), taken.end()) == taken.end());
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(marker_of(r.file("result" + std::to_string(i) + ".xml")), i);
    // The semaphore stood there as the first request was taken: it went then.
    EXPECT_FALSE(r.exists("sem_in.txt"));
}

TEST(WorkbenchFileDialog, ARequestWrittenInPiecesIsTakenOnlyWhenWhole)
{
    // The workbench writes request.xml in place, a piece every 10 ms, and
    // closes it at the end; the server (default period) must not take it
    // half written: each answer is that of the whole document.
    TlmpRunner r;
    r.start({});
    const std::string document = requests("<VERSION_PROCESS/><STATUS/><VERSION_PROCESS/>");
    const std::string expected =
        answers_document({info("1.0.0.0"),
                          "\t\t<STATUS>\n\t\t\t<LABEL>\n\t\t\t Mode Status : NO_MODE, \n\t\t\t BDC status : "
                          "BDC_NOT_LOADED</LABEL>\n\t\t</STATUS>\n",
                          info("1.0.0.0")});
    constexpr size_t pieces = 4;
    const size_t piece = document.size() / pieces + 1;
    for (int round = 0; round < 100; ++round) {
        {
            std::ofstream out(r.path("request.xml"), std::ios::binary);
            for (size_t at = 0; at < document.size(); at += piece) {
                out << document.substr(at, piece) << std::flush;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        ASSERT_TRUE(r.wait_for("result.xml")) << round;
        // The answer is renamed into place whole: read it once it is there.
        ASSERT_EQ(r.file("result.xml"), expected) << round;
        std::filesystem::remove(r.path("result.xml"));
    }
    r.drop("request.xml", stop);
    EXPECT_EQ(r.finish(), 0);
}

TEST(WorkbenchFileDialog, StatusBeforeAnyLoadAnswersItsElement)
{
    TlmpRunner r;
    fast_parameters(r);
    r.start({"-config", "params.xml"});
    r.drop("request.xml", requests("<STATUS/><STATUS/>"));
    ASSERT_TRUE(r.wait_for("result.xml"));
    const std::string status =
        "\t\t<STATUS>\n\t\t\t<LABEL>\n\t\t\t Mode Status : NO_MODE, \n\t\t\t BDC status : "
        "BDC_NOT_LOADED</LABEL>\n\t\t</STATUS>\n";
    EXPECT_EQ(r.file("result.xml"), answers_document({status, status}));
    std::filesystem::remove(r.path("result.xml"));
    r.drop("request.xml", stop);
    EXPECT_EQ(r.finish(), 0);
}

TEST(WorkbenchFileDialog, AFailedAnswerWriteDeliversNothing)
{
    // Files of tlmp are limited to fewer bytes than an answers document: the
    // write fails, and the taken request is not delivered as its answer.
    TlmpRunner r;
    fast_parameters(r);
    r.file_size_limit = 120;
    r.start({"-config", "params.xml"});
    r.drop("request.xml", stop);
    EXPECT_EQ(r.finish(), 1); // an answer not delivered fails the run
    EXPECT_FALSE(r.exists("result.xml"));
    EXPECT_FALSE(r.exists("temp_xv.txt"));

    TlmpRunner batch;
    batch.file_size_limit = 120;
    batch.write("req.xml", stop);
    EXPECT_EQ(batch.run({"-testxml", "req.xml"}), 1);
    EXPECT_FALSE(batch.exists("result.xml")); // no cut answer either
    EXPECT_FALSE(batch.exists("temp_xv.txt"));
}

// A listening socket on the loopback address, as the workbench opens it.
class Listener {
public:
    Listener()
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 1);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~Listener()
    {
        close_peer();
        close(fd_);
    }
    std::string port() const { return std::to_string(port_); }
    bool accept_peer()
    {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 20000) != 1)
            return false;
        peer_ = accept(fd_, nullptr, nullptr);
        return peer_ >= 0;
    }
    void send_text(const std::string& bytes)
    {
        for (size_t done = 0; done < bytes.size();) {
            ssize_t n = ::send(peer_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            ASSERT_GT(n, 0);
            done += static_cast<size_t>(n);
        }
    }
    // One document: the bytes before the next NUL ("" and false at the end).
    bool receive(std::string& document)
    {
        document.clear();
        char c;
        for (;;) {
            pollfd p{peer_, POLLIN, 0};
            if (poll(&p, 1, 20000) != 1 || ::recv(peer_, &c, 1, 0) != 1)
                return false;
            if (c == '\0')
                return true;
            document += c;
        }
    }
    void close_peer()
    {
        if (peer_ >= 0)
            close(peer_);
        peer_ = -1;
    }

private:
    int fd_ = -1;
    int peer_ = -1;
    int port_ = 0;
};

std::string compact(const std::vector<std::string>& labels)
{
    std::string s = "<?xml version= \"1.0\" encoding=\"ISO-8859-1\" ?><ANSWERS>";
    for (const std::string& l : labels)
        s += "<ANSWER><INFO><LABEL>" + l + "</LABEL></INFO></ANSWER>";
    return s + "</ANSWERS>";
}

TEST(WorkbenchSocketDialog, DocumentsFramedByNulInTurn)
{
    Listener workbench;
    TlmpRunner r;
    r.start({"-sp", workbench.port(), "-sb", "100"});
    ASSERT_TRUE(workbench.accept_peer());
    // A document of many times the buffer size (256 bytes at least).
    std::string comments;
    for (int i = 0; i < 200; ++i)
        comments += "<CMT>comment number " + std::to_string(i) + "</CMT>\n";
    std::string answer;
    workbench.send_text(requests(comments + "<VERSION_PROCESS/>") + std::string(1, '\0'));
    ASSERT_TRUE(workbench.receive(answer));
    EXPECT_EQ(answer, compact({"1.0.0.0"})); // no indentation, no line ends
    workbench.send_text("<REQUESTS><VERSION_PROCESS>");
    workbench.send_text(std::string(1, '\0'));
    ASSERT_TRUE(workbench.receive(answer));
    EXPECT_NE(answer.find("<LABEL>Erreur  : Erreur a la lecture du fichier 'socket'</LABEL>"),
              std::string::npos)
        << answer;
    workbench.send_text(stop + std::string(1, '\0'));
    ASSERT_TRUE(workbench.receive(answer));
    EXPECT_EQ(answer, compact({"Fin du process.exe"}));
    EXPECT_EQ(r.finish(), 0);
    EXPECT_NE(r.file("process.log")
                  .find("Socket initialis\xe9"
                        "e sur le port " +
                        workbench.port() + "."),
              std::string::npos);
    EXPECT_FALSE(r.exists("result.xml"));
}

TEST(WorkbenchSocketDialog, ThePeerClosingEndsTheServer)
{
    for (bool mid_document : {false, true}) {
        Listener workbench;
        TlmpRunner r;
        r.start({"-sp", workbench.port()});
        ASSERT_TRUE(workbench.accept_peer());
        std::string answer;
        workbench.send_text(requests("<VERSION_PROCESS/>") + std::string(1, '\0'));
        ASSERT_TRUE(workbench.receive(answer));
        if (mid_document)
            workbench.send_text("<REQUESTS><VERSION_");
        workbench.close_peer();
        EXPECT_EQ(r.finish(), 0) << mid_document; // a normal end, no signal
        EXPECT_EQ(r.err(), "");
    }
}

// A stop signal while tlmp waits for the next document on the socket ends
// the wait, and tlmp with it, in order.
TEST(WorkbenchSocketDialog, AStopSignalEndsTheWaitForTheNextDocument)
{
    Listener workbench;
    TlmpRunner r;
    r.start({"-sp", workbench.port()});
    ASSERT_TRUE(workbench.accept_peer());
    std::string answer;
    workbench.send_text(requests("<VERSION_PROCESS/>") + std::string(1, '\0'));
    ASSERT_TRUE(workbench.receive(answer));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(kill(r.pid(), SIGTERM), 0);
    EXPECT_EQ(r.finish(), 128 + SIGTERM);
    EXPECT_TRUE(r.file("process.log").find("Signal 15") != std::string::npos) << r.file("process.log");
}

TEST(WorkbenchSocketDialog, NothingListeningLeavesTheFileDialog)
{
    TlmpRunner r;
    fast_parameters(r);
    const std::string port = std::to_string(closed_loopback_port());
    r.start({"-config", "params.xml", "-sp", port});
    r.drop("request.xml", stop);
    EXPECT_EQ(r.finish(), 0);
    EXPECT_EQ(r.file("result.xml"), stop_answer);
    EXPECT_NE(r.err().find("Erreur socket lors de l'op\xc3\xa9ration sockbuf::connect : Connection refused."),
              std::string::npos)
        << r.err();

    TlmpRunner out_of_range;
    fast_parameters(out_of_range);
    out_of_range.start({"-config", "params.xml", "-sp", "70000"});
    out_of_range.drop("request.xml", stop);
    EXPECT_EQ(out_of_range.finish(), 0);
    EXPECT_NE(out_of_range.err().find("sockinetaddr::setport"), std::string::npos) << out_of_range.err();
}

TEST(WorkbenchSocketDialog, AListenerOfAnotherUserIsNotServed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a listener of another user needs root to make";
    // A child of another user listens; its port comes back through a pipe.
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        close(pipe_fds[0]);
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(1);
        Listener listener;
        const std::string port = listener.port();
        if (write(pipe_fds[1], port.c_str(), port.size()) != static_cast<ssize_t>(port.size()))
            _exit(1);
        close(pipe_fds[1]);
        pause();
        _exit(0);
    }
    close(pipe_fds[1]);
    char port[16] = {};
    const ssize_t n = read(pipe_fds[0], port, sizeof port - 1);
    close(pipe_fds[0]);
    ASSERT_GT(n, 0);

    TlmpRunner r;
    fast_parameters(r);
    r.start({"-config", "params.xml", "-sp", port});
    r.drop("request.xml", stop);
    EXPECT_EQ(r.finish(), 0);
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    EXPECT_EQ(r.file("result.xml"), stop_answer) << "the file dialog serves instead";
    EXPECT_NE(r.err().find("Le port " + std::string(port) +
                           " de cette machine n'est pas ouvert par l'utilisateur du serveur (uid 65534)"),
              std::string::npos)
        << r.err();
    EXPECT_EQ(r.file("process.log").find("Socket initialis"), std::string::npos);
}

} // namespace
