// File: terminal_display.cpp
// The screen on a real terminal: the grid drawn with ECMA-48 / xterm sequences on
// the main screen (so that the last screen stays after the program), only the cells
// that changed, at key waits, at the end and otherwise at most ~30 times a second.
//
// A terminal of 24 rows (the least it may have at the start) shows rows 1 to 24
// of the screen, or rows 2 to 25 while row 25 is in use (terminal_view_top); the
// screen itself keeps its 25 rows. A change of view or of the terminal's size
// draws the whole view again; so does going on after a stop, when the shell has
// had the terminal, with the terminal's settings sent again as at the start.
//
// At the end the terminal is put back (attributes, line wrap, cursor shape and
// visibility, terminal mode) and the shell's cursor goes to column 1 of the row
// below the last row that holds anything, or of the screen's cursor row when that
// is lower, so that the shell's prompt never covers the screen; when that row is
// below the terminal's last row, the terminal scrolls up one line.
#include "platform/terminal_display.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/cp437.h"
#include "platform/host_basics.h"
#include "platform/host_terminal.h"

namespace platform {

namespace {

// The fewest rows a terminal may have when the program starts.
constexpr int kTerminalRowsMin = kScreenHeight - 1;
// Grid operations between two looks at the clock.
constexpr unsigned kOpsPerClockCheck = 256;
// The least time between two updates that nobody waits for (about 30 a second).
constexpr long kRefreshNanos = 33'000'000;

// PC colour numbers (blue = 1, red = 4) to ANSI colour numbers (red = 1, blue = 4).
constexpr char kAnsiColour[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

// The terminal's size; false when it cannot tell.
bool terminal_size(int fd, int& columns, int& rows) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

bool is_linux_console() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strncmp(term, "linux", 5) == 0;
}

// Whether colours may be written: not when NO_COLOR is set to anything but "".
bool colours_wanted() {
  const char* no_color = std::getenv("NO_COLOR");
  return no_color == nullptr || *no_color == '\0';
}

// CUP: the cursor to (row, column), 1-based.
void append_cursor_position(std::string& out, int row, int column) {
  char sequence[2 * kDecimalMax + 4] = "\x1b[";
  char* end = put_decimal(sequence + 2, row);
  *end++ = ';';
  end = put_decimal(end, column);
  *end++ = 'H';
  out.append(sequence, static_cast<size_t>(end - sequence));
}

class TerminalDisplay : public GridDisplay, public TerminalView {
 public:
  TerminalDisplay(int fd, int rows, bool linux_console, bool colours)
      : fd_(fd), terminal_rows_(rows), linux_console_(linux_console), colours_(colours) {
    out_.reserve(32 * 1024);
  }
  ~TerminalDisplay() override { finish(); }
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  void write_cells(int row, int col, const uint8_t* bytes, int n, uint8_t attr) override {
    GridDisplay::write_cells(row, col, bytes, n, attr);
    tick();
  }
  void clear_row(int row, uint8_t attr) override {
    GridDisplay::clear_row(row, attr);
    tick();
  }
  void scroll_up(int top, int bottom, uint8_t attr) override {
    GridDisplay::scroll_up(top, bottom, attr);
    tick();
  }
  void clear(uint8_t attr) override {
    GridDisplay::clear(attr);
    tick();
  }
  void set_cursor_visible(bool visible, CursorShape shape) override {
    GridDisplay::set_cursor_visible(visible, shape);
    tick();
  }
  void beep() override {
    if (!finished_) send("\a", 1);
  }
  void present() override {
    if (!finished_) draw();
  }
  void finish() override;
  void redraw() override {
    if (started_ && !finished_) draw();
  }

 private:
  void tick();
  void draw();
  void draw_row(int row);
  void put_cell(const Cell& cell);
  void set_attribute(uint8_t attr);
  void place_cursor();
  int shown_rows() const { return terminal_rows_ < kScreenHeight ? terminal_rows_ : kScreenHeight; }
  int rest_line() const;
  void send(const char* bytes, size_t n);

  int fd_;
  int terminal_rows_;
  bool linux_console_;
  bool colours_;          // attributes are sent as SGR colours (not under NO_COLOR)
  int view_top_ = 1;      // the screen row on the terminal's first row
  bool started_ = false;  // the first update cleared the terminal
  bool finished_ = false;
  bool full_ = true;   // the next update draws every cell
  bool dead_ = false;  // the terminal cannot be written any more (hangup)
  unsigned ops_ = 0;
  long long last_draw_ = 0;
  std::string out_;  // the sequences of one update
  std::array<std::array<Cell, kScreenWidth>, kScreenHeight> front_{};  // what the terminal shows
  int sent_attr_ = -1;  // the attribute the terminal writes with; -1 unknown
  int at_row_ = 0;      // where the terminal's cursor stands after the last cell; 0 unknown
  int at_col_ = 0;
  bool shown_visible_ = false;
  int shown_shape_ = -1;
};

// Every 256 grid operations: an update when the last one is more than ~33 ms old.
void TerminalDisplay::tick() {
  if (++ops_ < kOpsPerClockCheck) return;
  ops_ = 0;
  if (finished_) return;
  if (monotonic_ns() - last_draw_ >= kRefreshNanos) draw();
}

void TerminalDisplay::draw() {
  if (dead_) return;
  out_.clear();
  const unsigned changes = take_terminal_changes();
  if (changes != 0 || !started_) {
    int columns = 0;
    int rows = 0;
    if (terminal_size(fd_, columns, rows)) terminal_rows_ = rows;
    full_ = true;
  }
  const bool bottom_row_used = row_extent(kScreenHeight) != 0;
  const int top = terminal_view_top(terminal_rows_, bottom_row_used, cursor_row());
  if (top != view_top_) {
    view_top_ = top;
    full_ = true;
  }
  if (!started_ || (changes & kTerminalResumed)) {
    // After a stop the shell had the terminal: its settings again, as at the start.
    if (started_) out_ += '\x18';  // CAN: ends a sequence that the stop cut short
    // No line wrap: a glyph drawn wider than a cell can never scroll the terminal.
    out_ += "\x1b[0m\x1b[?7l\x1b[?25l\x1b[H\x1b[2J";
    if (linux_console_) out_ += "\x1b%G";  // the console reads UTF-8 whatever its setting
    shown_visible_ = false;
    shown_shape_ = -1;  // put back to the terminal's own for the shell
    if (!started_) attach_terminal_view(this, fd_, linux_console_);
    started_ = true;
  } else if (full_) {
    out_ += "\x1b[0m\x1b[H\x1b[2J";
  }
  if (full_) {
    sent_attr_ = -1;
    at_row_ = 0;
  }
  if (shown_visible_) {
    out_ += "\x1b[?25l";  // no cursor jumping about while the cells are drawn
    shown_visible_ = false;
  }
  for (int row = view_top_; row < view_top_ + shown_rows(); ++row) draw_row(row);
  full_ = false;
  place_cursor();
  note_rest_row(rest_line(), terminal_rows_);
  send(out_.data(), out_.size());
  last_draw_ = monotonic_ns();
}

// Sends the changed cells of one row: each run of changes, where gaps of a few
// unchanged cells are cheaper to send again than to jump over.
void TerminalDisplay::draw_row(int row) {
  Cell cells[kScreenWidth];
  row_cells(row, cells);
  std::array<Cell, kScreenWidth>& front = front_[row - 1];
  int col = 0;
  while (col < kScreenWidth) {
    if (!full_ && cells[col] == front[col]) {
      ++col;
      continue;
    }
    int last = col;
    for (int j = col + 1; j < kScreenWidth && j - last <= 4; ++j) {
      if (full_ || !(cells[j] == front[j])) last = j;
    }
    if (at_row_ != row || at_col_ != col + 1) {
      append_cursor_position(out_, row - view_top_ + 1, col + 1);
    }
    for (int j = col; j <= last; ++j) {
      put_cell(cells[j]);
      front[j] = cells[j];
    }
    at_row_ = row;
    at_col_ = last + 2;
    if (at_col_ > kScreenWidth) at_row_ = 0;  // the cursor stays in column 80
    col = last + 1;
  }
}

void TerminalDisplay::put_cell(const Cell& cell) {
  set_attribute(cell.attr);
  std::string_view glyph = cp437_utf8(cell.ch);
  // Nothing from the grid reaches the terminal as a control byte.
  unsigned char first = glyph.empty() ? 0 : static_cast<unsigned char>(glyph[0]);
  if (glyph.empty() || first < 0x20 || first == 0x7F) {
    out_ += ' ';
  } else {
    out_.append(glyph.data(), glyph.size());
  }
}

// SGR for a PC attribute: foreground (bit 3 bright), background, blink (bit 7).
// Without colours nothing: every cell shows in the terminal's own colours, which
// stand for the light grey on black that the programs write.
void TerminalDisplay::set_attribute(uint8_t attr) {
  if (!colours_ || sent_attr_ == attr) return;
  sent_attr_ = attr;
  out_ += "\x1b[0;";
  char foreground = kAnsiColour[attr & 0x07];
  if (attr & 0x08) {
    out_ += linux_console_ ? "1;3" : "9";  // the console shows bold as the bright colour
  } else {
    out_ += '3';
  }
  out_ += foreground;
  out_ += ";4";
  out_ += kAnsiColour[(attr >> 4) & 0x07];
  if (attr & 0x80) out_ += ";5";
  out_ += 'm';
}

// The cursor at the screen's cursor when it is visible and in view, in its shape:
// a steady underline, or a steady block for the half block (the console has the
// half block).
void TerminalDisplay::place_cursor() {
  int row = cursor_row() < 1 ? 1 : (cursor_row() > kScreenHeight ? kScreenHeight : cursor_row());
  int line = row - view_top_ + 1;
  if (!cursor_visible() || line < 1 || line > shown_rows()) return;
  int shape = cursor_shape() == CursorShape::underline ? 0 : 1;
  if (shape != shown_shape_) {
    if (linux_console_) {
      out_ += shape == 0 ? "\x1b[?2c" : "\x1b[?4c";
    } else {
      out_ += shape == 0 ? "\x1b[4 q" : "\x1b[2 q";
    }
    shown_shape_ = shape;
  }
  int col = cursor_col() < 1 ? 1 : (cursor_col() > kScreenWidth ? kScreenWidth : cursor_col());
  append_cursor_position(out_, line, col);
  at_row_ = 0;
  out_ += "\x1b[?25h";
  shown_visible_ = true;
}

// The terminal line on which the shell's prompt may start without covering the
// screen (past the terminal's last line when the view is full to its end).
int TerminalDisplay::rest_line() const {
  int row = last_nonblank_row() + 1;
  if (cursor_row() > row) row = cursor_row();
  return row - view_top_ + 1;
}

void TerminalDisplay::finish() {
  if (finished_) return;
  draw();
  finished_ = true;
  if (!started_) return;
  detach_terminal_view(this);
  out_.clear();
  out_ += terminal_reset_sequence(linux_console_);
  int rest = rest_line();
  if (rest <= terminal_rows_) {
    append_cursor_position(out_, rest, 1);
  } else {
    append_cursor_position(out_, terminal_rows_, 1);
    out_ += '\n';  // in column 1 already: a line feed is the new line in any output mode
  }
  send(out_.data(), out_.size());
  restore_tty_mode(fd_);
}

// Writes everything, waiting while the terminal is busy; a terminal that fails
// (hung up) is not written again.
void TerminalDisplay::send(const char* bytes, size_t n) {
  while (n > 0 && !dead_) {
    ssize_t done = ::write(fd_, bytes, n);
    if (done > 0) {
      bytes += done;
      n -= static_cast<size_t>(done);
    } else if (done < 0 && errno == EINTR) {
      continue;
    } else if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{fd_, POLLOUT, 0};
      ::poll(&out, 1, 1000);
    } else {
      dead_ = true;
    }
  }
}

}  // namespace

int terminal_view_top(int terminal_rows, bool bottom_row_used, int cursor_row) {
  if (terminal_rows >= kScreenHeight || terminal_rows < 1) return 1;
  return bottom_row_used || cursor_row == kScreenHeight ? kScreenHeight - terminal_rows + 1 : 1;
}

bool terminal_addresses_cursor(const char* term) {
  if (term == nullptr) return false;
  const std::string_view name = term;
  return !(name.empty() || name == "dumb" || name.starts_with("dumb-") || name == "unknown");
}

std::unique_ptr<Display> make_terminal_display(int tty_fd, std::string& error) {
  int columns = kScreenWidth;
  int rows = kScreenHeight;
  if (terminal_size(tty_fd, columns, rows) && (columns < kScreenWidth || rows < kTerminalRowsMin)) {
    error = "The terminal is " + std::to_string(columns) + " columns by " + std::to_string(rows) +
            " rows; the screen needs at least 80 by 24.";
    return nullptr;
  }
  // Typing while the keys come from elsewhere must not echo into the screen.
  termios mode{};
  if (::tcgetattr(tty_fd, &mode) == 0 && (mode.c_lflag & ECHO)) {
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    set_tty_mode(tty_fd, mode);
  }
  return std::make_unique<TerminalDisplay>(tty_fd, rows, is_linux_console(), colours_wanted());
}

}  // namespace platform
