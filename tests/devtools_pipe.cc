/*
 * Starts a headless Chromium as a child process and talks to it in JSON messages, each ended by a
 * NUL, over two pipes. The exported function creates a blank page, attaches to it, navigates it to
 * the URL and then polls its title until it reads "done". Order matters: the session must be
 * attached before navigating, since from then on each call carries the session's id and so goes to
 * the page. Calls run one at a time, and the browser is killed when the function returns.
 */
#include "devtools_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "page_pixels.h"

namespace {

/// One Chromium and its pipe.
class browser {
 public:
  explicit browser(const std::string& profile) {
    int to[2], from[2];
    if (pipe(to) != 0 || pipe(from) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      dup2(to[0], 3);
      dup2(from[1], 4);
      for (int fd : {to[0], to[1], from[0], from[1]}) {
        // The pipes' own ends may already be numbered 3 or 4, which now carry the browser's input
        // and output, so just the numbers above 4 are closed.
        if (fd > 4) close(fd);
      }
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      const std::string user = "--user-data-dir=" + profile;
      const std::string program = chromium_path();
      execlp(program.c_str(), program.c_str(), "--headless", "--no-sandbox", "--disable-gpu",
             "--disable-quic", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--allow-file-access-from-files",
             "--remote-debugging-pipe", user.c_str(), "about:blank", static_cast<char*>(nullptr));
      // Reached only if execlp fails; _exit skips the exit handlers and stdio buffers copied from
      // the parent.
      _exit(127);
    }
    // Without closing the child's ends here, the parent's own copy of the write end would keep
    // read() from reporting end of file once the browser is gone.
    close(to[0]);
    close(from[1]);
    out_ = to[1];
    in_ = from[0];
  }
  ~browser() {
    if (out_ >= 0) close(out_);
    if (in_ >= 0) close(in_);
    if (child_ > 0) {
      kill(child_, SIGKILL);
      // Reaps the killed child so that no zombie stays behind.
      waitpid(child_, nullptr, 0);
    }
  }

  /// Sends `method` (to the page's session when one is attached) and gives
  /// its result; null on a fault or after `seconds`.
  nlohmann::json call(const std::string& method, const nlohmann::json& params, double seconds = 20) {
    nlohmann::json message = {{"id", ++id_}, {"method", method}, {"params", params}};
    if (!session_.empty()) message["sessionId"] = session_;
    const std::string text = message.dump() + '\0';
    if (out_ < 0 || write(out_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return nullptr;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Takes one whole message per pass; a partial one stays in buffer_ for later reads. Events
    // carry no id and count as -1, and a late answer to an earlier call has a lower id, so both
    // are dropped.
    while (std::chrono::steady_clock::now() < until) {
      const size_t end = buffer_.find('\0');
      if (end == std::string::npos) {
        pollfd p{in_, POLLIN, 0};
        // Waits at most 100 ms at a time so that the deadline is checked even when nothing
        // arrives.
        if (poll(&p, 1, 100) > 0) {
          char chunk[65536];
          const ssize_t n = read(in_, chunk, sizeof chunk);
          if (n <= 0) return nullptr;
          buffer_.append(chunk, static_cast<size_t>(n));
        }
        continue;
      }
      const nlohmann::json reply = nlohmann::json::parse(buffer_.substr(0, end), nullptr, false);
      buffer_.erase(0, end + 1);
      if (reply.is_object() && reply.value("id", -1) == id_) {
        return reply.contains("result") ? reply["result"] : nlohmann::json(nullptr);
      }
    }
    return nullptr;
  }

  void attach(const std::string& session) { session_ = session; }
  bool started() const { return child_ > 0 && out_ >= 0; }

 private:
  pid_t child_ = -1;
  int out_ = -1, in_ = -1;
  int id_ = 0;
  std::string buffer_, session_;
};

}  // namespace

std::string page_text_when_done(const std::string& url, const std::string& profile,
                                const std::string& element_id, double seconds, std::string& why) {
  browser b(profile);
  if (!b.started()) {
    why = "chromium did not start";
    return "";
  }
  const nlohmann::json target = b.call("Target.createTarget", {{"url", "about:blank"}});
  if (!target.is_object()) {
    why = "no page (Target.createTarget)";
    return "";
  }
  const nlohmann::json attached =
      b.call("Target.attachToTarget", {{"targetId", target["targetId"]}, {"flatten", true}});
  if (!attached.is_object()) {
    why = "no session (Target.attachToTarget)";
    return "";
  }
  b.attach(attached["sessionId"]);
  b.call("Page.navigate", {{"url", url}});
  auto evaluate = [&](const std::string& expression) {
    const nlohmann::json r = b.call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}});
    return r.is_object() && r["result"].contains("value") && r["result"]["value"].is_string()
               ? r["result"]["value"].get<std::string>()
               : std::string();
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (evaluate("document.title") == "done") {
      // dump() quotes and escapes the id, making it a valid JavaScript string literal.
      return evaluate("document.getElementById(" + nlohmann::json(element_id).dump() + ").textContent");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  why = "the page was not done within " + std::to_string(seconds) + " s";
  return "";
}
