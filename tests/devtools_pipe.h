// Chromium driven in real time through its DevTools protocol on a pipe
// (--remote-debugging-pipe: JSON messages ended by a NUL on the file
// descriptors 3 and 4), for the tests that measure the page as a user
// meets it: headless --dump-dom runs the page in virtual time, in which a
// worker's real time does not count.
#ifndef PARABEFF_TESTS_DEVTOOLS_PIPE_H_
#define PARABEFF_TESTS_DEVTOOLS_PIPE_H_

#include <string>

/// Opens `url` in a headless Chromium (its profile in `profile`), waits
/// (at most `seconds`, real time) until the page's title is "done", and
/// gives the text of its element `element_id`; "" when it did not get
/// there, with what went wrong in `why`.
std::string page_text_when_done(const std::string& url, const std::string& profile,
                                const std::string& element_id, double seconds, std::string& why);

#endif  // PARABEFF_TESTS_DEVTOOLS_PIPE_H_
