// qk-airshop: a stand-in airline agency web shop for the client's web-shop tabs (tests and the demo).
// Two shops on one port, alike but for their character set: "/gbk/..." and "/utf8/...".
#include "agency/Bytes.h"

#include <httplib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

// Port 0 asks for a free port; the name and password apply to both shops.
struct TOptions {
    int Port = 0;
    std::string User = "agent";
    std::string Password = "agent";
};

// Guards the set below, which server threads read and change at the same time.
std::mutex sessionsMutex;
// Entries read "<cookie name>:<id>", so one set serves both shops and an id issued by one isn't
// accepted by the other. They last until logout or the end of the process.
std::set<std::string> sessions;

// Holds what differs between the shops and builds their pages. The handlers keep copies of it, so
// it must not carry state that changes; sessions live outside for that reason.
struct TShop {
    std::string Prefix;   // "/gbk"
    std::string Charset;  // "gbk" or "utf-8"
    std::string Cookie;   // the session cookie's name

    std::string Text(const std::string& utf8) const { return Charset == "gbk" ? Utf8ToGbk(utf8) : utf8; }
    // Title and body are passed as UTF-8 and converted here once, together with the charset named
    // in the head.
    std::string Page(const std::string& title, const std::string& body) const {
        return Text("<!DOCTYPE html>\n<html><head><meta charset=\"" + Charset + "\"><title>" + title +
                    "</title></head>\n<body>" + body + "</body></html>\n");
    }
    // Expects text already converted by Text or Page, because it only labels the bytes with the
    // charset.
    void Send(httplib::Response& res, const std::string& html) const {
        res.set_content(html, ("text/html; charset=" + Charset).c_str());
    }
    // From "a=1; SHOPGBK=ab12" the second piece loses its leading space, matches "SHOPGBK=" at its
    // start and yields "ab12". No such cookie gives "". Takes no lock, which the logout handler
    // depends on.
    std::string Session(const httplib::Request& req) const {
        const std::string cookies = req.get_header_value("Cookie");
        const std::string key = Cookie + "=";
        for (const std::string& piece : Split(cookies, ';')) {
            std::string p = piece;
            while (!p.empty() && p.front() == ' ') p.erase(0, 1);
            // rfind with position 0 tests only the start, so the key inside another cookie's value
            // doesn't count.
            if (p.rfind(key, 0) == 0) return p.substr(key.size());
        }
        return {};
    }
    bool SignedIn(const httplib::Request& req) const {
        const std::string id = Session(req);
        std::lock_guard<std::mutex> lock(sessionsMutex);
        // An empty id is turned away before the set is searched.
        return !id.empty() && sessions.count(Cookie + ":" + id) > 0;
    }
    // The notice is HTML and goes in as it stands; away.jsp uses it to bring in a script.
    std::string LoginForm(const std::string& notice) const {
        return Page("代理人登录", "<h3>代理人登录</h3>" + notice +
                                      "<form name=\"loginForm\" method=\"post\" action=\"" + Prefix +
                                      "/Login.do\">\n"
                                      "用户名 <input type=\"text\" name=\"textuser\"><br>\n"
                                      "密码 <input type=\"password\" name=\"textpass\"><br>\n"
                                      "验证码 <input type=\"text\" name=\"checkcode\" value=\"8888\"><br>\n"
                                      "<input type=\"radio\" name=\"routine\" value=\"0\">普通 "
                                      "<input type=\"radio\" name=\"routine\" value=\"1\">团队<br>\n"
                                      "<input type=\"submit\" name=\"btnLogin\" value=\"登录\">\n</form>");
    }
};

// Registers one shop's pages under its prefix and is called once per shop. The lambdas capture by
// copy since they run long after this returns, when the shop passed in, a temporary in main, is
// gone.
void Serve(httplib::Server& server, const TShop& shop, const TOptions& options) {
    const std::string p = shop.Prefix;
    // Returns void, which lets the handlers write "return toLogin(res)" to redirect and leave in
    // one statement.
    auto toLogin = [p](httplib::Response& res) { res.set_redirect(p + "/login.jsp"); };

    server.Get(p + "/login.jsp", [shop](const httplib::Request&, httplib::Response& res) {
        shop.Send(res, shop.LoginForm(""));
    });
    server.Post(p + "/Login.do", [shop, options, p](const httplib::Request& req, httplib::Response& res) {
        const TPairs form = ParseQuery(req.body);
        // A refusal shows the form again with a notice and creates no session.
        if (PairValue(form, "textuser") != options.User || PairValue(form, "textpass") != options.Password) {
            std::printf("%s login refused for user \"%s\"\n", p.c_str(), PairValue(form, "textuser").c_str());
            std::fflush(stdout);
            shop.Send(res, shop.LoginForm("<p class=\"error\">用户名或密码错误</p>"));
            return;
        }
        const std::string id = RandomHex(32);
        {
            std::lock_guard<std::mutex> lock(sessionsMutex);
            // Stored before the redirect goes out, so the browser's next request already finds its
            // session.
            sessions.insert(shop.Cookie + ":" + id);
        }
        std::printf("%s login ok for user \"%s\" routine \"%s\"\n", p.c_str(), options.User.c_str(),
                    PairValue(form, "routine").c_str());
        std::fflush(stdout);
        // Path=/ makes the browser send the cookie to both shops, and their different cookie names
        // keep the two logins apart.
        res.set_header("Set-Cookie", shop.Cookie + "=" + id + "; Path=/; HttpOnly");
        res.set_redirect(p + "/main.jsp");
    });
    // The signed-in home: a frame set, as the real shops have; the marker is in a frame.
    server.Get(p + "/main.jsp", [shop, p, toLogin](const httplib::Request& req, httplib::Response& res) {
        if (!shop.SignedIn(req)) return toLogin(res);
        // Goes through Text and not Page, because Page wraps its content in a body element, which
        // a frame set must not have.
        shop.Send(res,
                  shop.Text("<!DOCTYPE html>\n<html><head><meta charset=\"" + shop.Charset +
                            "\"><title>B2B</title></head>\n<frameset cols=\"220,*\"><frame name=\"menu\" "
                            "src=\"" +
                            p + "/menu.jsp\"><frame name=\"main\" src=\"" + p +
                            "/welcome.jsp\"></frameset></html>\n"));
    });
    server.Get(p + "/menu.jsp", [shop, p, toLogin](const httplib::Request& req, httplib::Response& res) {
        if (!shop.SignedIn(req)) return toLogin(res);
        // The target "main" is the name of the other frame in main.jsp, so both have to change
        // together; "_top" makes the logout replace the whole frame set.
        shop.Send(res, shop.Page("菜单",
                                 "<p><a href=\"" + p + "/pnrdb/input.jsp\" target=\"main\">PNR入库</a></p>" +
                                     "<p><a href=\"" + p + "/logout.do\" target=\"_top\">退出</a></p>" +
                                     "<p><a id=\"help\" href=\"" + p +
                                     "/welcome.jsp\" target=\"_blank\">帮助</a></p>"));
    });
    server.Get(p + "/welcome.jsp",
               [shop, options, toLogin](const httplib::Request& req, httplib::Response& res) {
                   if (!shop.SignedIn(req)) return toLogin(res);
                   shop.Send(res, shop.Page("欢迎", "<p>欢迎，" + options.User + "</p>"));
               });
    server.Get(
        p + "/pnrdb/input.jsp", [shop, p, toLogin](const httplib::Request& req, httplib::Response& res) {
            if (!shop.SignedIn(req)) return toLogin(res);
            shop.Send(res, shop.Page("PNR入库",
                                     "<h3>PNR入库</h3><form name=\"pnrForm\" method=\"post\" action=\"" + p +
                                         "/pnrdb/import.do\">PNR <input type=\"text\" name=\"pnr\"> "
                                         "<input type=\"submit\" value=\"导入\"></form>" +
                                         "<p><a id=\"help\" href=\"" + p +
                                         "/welcome.jsp\" target=\"_blank\">帮助</a></p>"));
        });
    // Only prints the code and shows it back; nothing is stored.
    server.Post(p + "/pnrdb/import.do", [shop, toLogin](const httplib::Request& req, httplib::Response& res) {
        if (!shop.SignedIn(req)) return toLogin(res);
        const std::string pnr = PairValue(ParseQuery(req.body), "pnr");
        std::printf("import of PNR \"%s\"\n", pnr.c_str());
        std::fflush(stdout);
        shop.Send(res, shop.Page("PNR入库", "<h3>PNR入库</h3><p>PNR " + pnr + " 已导入</p>"));
    });
    server.Get(p + "/logout.do", [shop, toLogin](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard<std::mutex> lock(sessionsMutex);
            // Session can be called under the lock because it reads just the request; SignedIn
            // would lock the same mutex again and deadlock. Erasing an entry that isn't there does
            // nothing.
            sessions.erase(shop.Cookie + ":" + shop.Session(req));
        }
        toLogin(res);
    });
    // A login page that hands the browser on to another host (127.0.0.1 and localhost are two origins)
    // shortly after it loaded.
    server.Get(p + "/away.jsp", [shop, p](const httplib::Request& req, httplib::Response& res) {
        const std::string host = req.get_header_value("Host");
        const std::string port = host.substr(host.rfind(':') + 1);
        const std::string other = host.rfind("localhost", 0) == 0 ? "127.0.0.1" : "localhost";
        shop.Send(res, shop.LoginForm("<script>setTimeout(function () { location.replace('http://" + other +
                                      ":" + port + p + "/login.jsp'); }, 100);</script>"));
    });
    // A page that never finishes loading (the answer stops after its first part, for two minutes).
    server.Get(p + "/hang.jsp", [shop](const httplib::Request&, httplib::Response& res) {
        // Leaves the body open on purpose and is converted once, before the provider copies it.
        const std::string head = shop.Text("<!DOCTYPE html>\n<html><head><meta charset=\"" + shop.Charset +
                                           "\"><title>代理人登录</title></head><body>代理人登录 ");
        res.set_chunked_content_provider(("text/html; charset=" + shop.Charset).c_str(),
                                         [head](size_t offset, httplib::DataSink& sink) {
                                             // The library calls the provider again until done()
                                             // is called, with offset counting the bytes already
                                             // sent. The first call writes the head; the second
                                             // waits up to 1200 times 100 ms, which makes 120
                                             // seconds, and looks at the connection between naps
                                             // so that a browser that leaves frees the thread
                                             // early.
                                             if (offset == 0) return sink.write(head.data(), head.size());
                                             for (int i = 0; i < 1200 && sink.is_writable(); ++i)
                                                 std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                             sink.done();
                                             return true;
                                         });
    });
}

void Usage() {
    std::fprintf(stderr,
                 "usage: qk-airshop [--port N] [--user NAME] [--password TEXT]\n"
                 "Serves the stand-in shops /gbk/... and /utf8/... on 127.0.0.1; port 0 picks a free one.\n"
                 "Prints \"listening on <port>\" once it accepts connections.\n");
}

}  // namespace

int main(int argc, char** argv) {
    TOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The comma expression prints the usage and then returns 2.
        if (i + 1 >= argc) return Usage(), 2;
        const std::string value = argv[++i];
        if (arg == "--port")
            options.Port = std::atoi(value.c_str());
        else if (arg == "--user")
            options.User = value;
        else if (arg == "--password")
            options.Password = value;
        else
            return Usage(), 2;
    }

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // Comes before the server and its pool exist, so that the threads they start inherit the
    // blocked signals and only sigwait below receives them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    httplib::Server server;
    // A browser keeps several connections open and one page may hang on purpose: enough threads, and idle
    // connections let go soon.
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    server.set_keep_alive_timeout(1);
    Serve(server, TShop{"/gbk", "gbk", "SHOPGBK"}, options);
    Serve(server, TShop{"/utf8", "utf-8", "SHOPUTF8"}, options);
    server.Get("/",
               [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/gbk/login.jsp"); });

    // With port 0 the call binds at once and returns the port it got, so the condition below calls
    // bind_to_port only for a port the user named.
    const int port = options.Port == 0 ? server.bind_to_any_port("127.0.0.1") : options.Port;
    if (port <= 0 || (options.Port != 0 && !server.bind_to_port("127.0.0.1", port))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", options.Port);
        return 1;
    }
    // Waits for a signal and makes listen_after_bind return. It is detached, so main doesn't wait
    // for it.
    std::thread stopper([&server, signals] {
        int signal = 0;
        sigwait(&signals, &signal);
        server.stop();
    });
    stopper.detach();
    std::printf("listening on %d\n", port);
    // Flushed after binding, so that a process reading the pipe learns a port that is already
    // taken by this server.
    std::fflush(stdout);
    // Blocks here until stop() is called.
    server.listen_after_bind();
    return 0;
}
