#include "engine/sql/lexer/lexer_tokenizer.h"

#include <cstring>
#include <optional>
#include <string>

#include "engine/core/errors.h"
#include "engine/core/text.h"

namespace dud {
namespace {

struct TextPosition {
  int32_t Line = 1;
  int32_t Column = 1;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// A byte that continues a UTF-8 character: it takes no column of its own.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
// Characters that always end the open token and start one of their own.
bool IsTokenBreak(char c) { return c != '\0' && std::strchr("><=(),/*:?|", c) != nullptr; }
bool CanContinueNumber(char c) {
  return IsDigit(c) || c == '.' || c == 'E' || c == 'e' || c == '+' || c == '-';
}

class Tokenizer {
 public:
  Tokenizer(std::string_view sql, const TDUDSQLParams* params) : text_(sql), params_(params) {}

  std::vector<TSQLCommand> Run() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '-' && Peek(1) == '-') {
        SkipLineComment();
      } else if (c == '/' && Peek(1) == '*') {
        SkipBlockComment();
      } else if (IsSeparator(c)) {
        CloseToken();
        Advance();
      } else if (c == ';') {
        CloseCommand();
        Advance();
      } else if (open_ && !BreaksOpenToken(c)) {
        AppendToOpenToken(c);
      } else {
        CloseToken();
        StartToken(c);
      }
    }
    CloseCommand();
    return std::move(commands_);
  }

 private:
  char Peek(size_t offset) const { return pos_ + offset < text_.size() ? text_[pos_ + offset] : '\0'; }

  // Consumes one byte and keeps line and column: a line feed starts a new line, a carriage return
  // and the continuation bytes of a UTF-8 character take no column, everything else one.
  void Advance() {
    const char c = text_[pos_++];
    if (c == '\n') {
      ++where_.Line;
      where_.Column = 1;
    } else if (c != '\r' && !IsContinuationByte(c)) {
      ++where_.Column;
    }
  }

  // The whole UTF-8 character at the current position, for messages.
  std::string CurrentCharacter() const {
    size_t end = pos_ + 1;
    while (end < text_.size() && IsContinuationByte(text_[end])) ++end;
    return std::string(text_.substr(pos_, end - pos_));
  }

  // "--" up to the end of the line. The line feed is left to the main loop, so it still separates
  // the words before and after the comment.
  void SkipLineComment() {
    while (pos_ < text_.size() && text_[pos_] != '\n') Advance();
  }

  // "/*" up to "*/" or the end of the text. It does not end the open token: "ab/**/cd" is abcd.
  void SkipBlockComment() {
    Advance();
    Advance();
    while (pos_ < text_.size() && !(text_[pos_] == '*' && Peek(1) == '/')) Advance();
    if (pos_ < text_.size()) {
      Advance();
      Advance();
    }
  }

  bool OpenIsNumber() const { return open_->TokenType == tktInt; }
  bool OpenIsLoneDot() const { return open_->TokenType == tktDot; }

  bool BreaksOpenToken(char c) const {
    if (IsTokenBreak(c)) return true;
    if (c == '.') return !OpenIsNumber();
    if (OpenIsLoneDot()) return !IsDigit(c);
    if (c == '+' || c == '-') {
      if (!OpenIsNumber()) return true;
      const char previous = open_->Text.back();
      return previous != 'E' && previous != 'e';
    }
    return false;
  }

  void AppendToOpenToken(char c) {
    if (OpenIsNumber() && !CanContinueNumber(c))
      RaiseError(30062, CurrentCharacter(), where_.Line, where_.Column);
    if (OpenIsLoneDot()) open_->TokenType = tktInt;  // ".5"
    open_->Text += c;
    Advance();
  }

  TToken NewToken(TTokenType type) const {
    TToken token;
    token.TokenType = type;
    token.Line = where_.Line;
    token.Column = where_.Column;
    return token;
  }

  // A token of one or two characters that is complete at once.
  void EmitOperator(size_t length) {
    TToken token = NewToken(tktString);
    token.Text = std::string(text_.substr(pos_, length));
    for (size_t i = 0; i < length; ++i) Advance();
    Emit(std::move(token));
  }

  void StartToken(char c) {
    const char next = Peek(1);
    switch (c) {
      case '\'':
      case '"':
        return ReadDelimited(tktQuotedString, c);
      case '[':
        return ReadDelimited(tktBracketedString, ']');
      case '`':
        return ReadDelimited(tktString, '`');
      case '(':
      case ')':
        return EmitParenthesis(c);
      case ',': {
        TToken token = NewToken(tktComma);
        token.Text = ",";
        Advance();
        return Emit(std::move(token));
      }
      case '-':
      case '+':
      case '*':
      case '/':
      case '=':
        return EmitOperator(1);
      case '|':
        return EmitOperator(next == '|' ? 2 : 1);
      case '<':
        return EmitOperator(next == '=' || next == '>' ? 2 : 1);
      case '>':
        return EmitOperator(next == '=' ? 2 : 1);
      case ':':
        if (next == '"' || next == '\'' || next == '[') return ReadQuotedParameterName();
        break;
      default:
        break;
    }
    open_ = NewToken(c == '.' ? tktDot : IsDigit(c) ? tktInt : tktString);
    open_->Text = c;
    Advance();
  }

  void EmitParenthesis(char c) {
    TToken token = NewToken(c == '(' ? tktLeftParenthesis : tktRightParenthesis);
    token.Text = c;
    if (c == '(') {
      ++depth_;
      lastLeft_ = where_;
    } else {
      --depth_;
      lastRight_ = where_;
    }
    Advance();
    Emit(std::move(token));
  }

  // Collects the text after the opening delimiter at the current position up to `closing`; the
  // closing delimiter written twice stands for one. In a back-quoted name a backslash takes the
  // next character as it is. Returns nothing when the text ends first; the command is then left
  // with an unterminated text, reported when it closes.
  std::optional<std::string> CollectDelimited(char closing) {
    const TextPosition start = where_;
    const bool backslashEscapes = closing == '`';
    std::string collected;
    Advance();
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == closing) {
        Advance();
        if (Peek(0) != closing) return collected;
        collected += closing;
        Advance();
      } else if (backslashEscapes && c == '\\' && pos_ + 1 < text_.size()) {
        Advance();
        collected += text_[pos_];
        Advance();
      } else {
        collected += c;
        Advance();
      }
    }
    unterminated_ = start;
    return std::nullopt;
  }

  void ReadDelimited(TTokenType type, char closing) {
    TToken token = NewToken(type);
    std::optional<std::string> text = CollectDelimited(closing);
    if (!text) return;
    token.Text = std::move(*text);
    Emit(std::move(token));
  }

  // :"name", :'name' or :[name].
  void ReadQuotedParameterName() {
    TToken token = NewToken(tktParameter);
    Advance();  // ':'
    const char opening = text_[pos_];
    std::optional<std::string> name = CollectDelimited(opening == '[' ? ']' : opening);
    if (!name) return;
    token.Text = std::move(*name);
    Emit(ResolveParameter(std::move(token), false));
  }

  // Gives a closed plain word, number or dot its final kind.
  void CloseToken() {
    if (!open_) return;
    TToken token = std::move(*open_);
    open_.reset();
    if (token.TokenType == tktInt) {
      if (token.Text.find_first_of(".Ee") != std::string::npos) token.TokenType = tktFloat;
    } else if (token.TokenType == tktString) {
      if (token.Text[0] == ':') {
        token.Text.erase(0, 1);
        token = ResolveParameter(std::move(token), false);
      } else if (token.Text[0] == '?') {
        token = ResolveParameter(std::move(token), true);
      } else {
        token.ReservedWord = ReservedWordNumber(AsciiUpperCase(token.Text));
        if (token.ReservedWord != kNoReservedWord) token.TokenType = tktReservedWord;
      }
    }
    Emit(std::move(token));
  }

  // Finds the parameter of a marker and stores a copy of its value in the token. The n-th '?' of
  // the whole text takes the n-th parameter of the list.
  TToken ResolveParameter(TToken token, bool positional) {
    token.TokenType = tktParameter;
    const TDUDSQLParam* param = nullptr;
    if (positional) {
      const int32_t number = ++positionalCount_;
      token.Text = "Param" + std::to_string(number);
      if (params_ && number <= params_->Count()) param = &params_->Items(number - 1);
    } else if (params_) {
      param = params_->FindParam(token.Text);
    }
    if (!params_) RaiseError(30357, token.Text, token.Line, token.Column);
    if (!param) RaiseError(30358, token.Text);
    if (param->DataType() == bftUnknown) RaiseError(20271, param->Name());
    token.ParamValue.emplace(static_cast<const TDUDVariant&>(*param));
    return token;
  }

  void Emit(TToken token) {
    if (!commandOpen_) {
      commands_.emplace_back();
      commandOpen_ = true;
    }
    commands_.back().Tokens.push_back(std::move(token));
  }

  void CloseCommand() {
    CloseToken();
    if (depth_ > 0) RaiseError(30059, lastLeft_.Line, lastLeft_.Column);
    if (depth_ < 0) RaiseError(30060, lastRight_.Line, lastRight_.Column);
    if (unterminated_) RaiseError(30061, unterminated_->Line, unterminated_->Column);
    commandOpen_ = false;
    depth_ = 0;
  }

  const std::string_view text_;
  const TDUDSQLParams* const params_;
  size_t pos_ = 0;
  TextPosition where_;
  std::vector<TSQLCommand> commands_;
  // The current command has been started by its first token.
  bool commandOpen_ = false;
  // A plain word (tktString), number (tktInt) or lone dot (tktDot) that may still grow.
  std::optional<TToken> open_;
  int32_t depth_ = 0;
  TextPosition lastLeft_;
  TextPosition lastRight_;
  // Where a quoted text that the end of the text cut off began.
  std::optional<TextPosition> unterminated_;
  int32_t positionalCount_ = 0;
};

}  // namespace

std::vector<TSQLCommand> TokenizeSQL(std::string_view sql, const TDUDSQLParams* params) {
  return Tokenizer(sql, params).Run();
}

}  // namespace dud
