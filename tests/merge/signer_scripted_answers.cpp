// The tests' build of the signing utility answers its questions from the descriptor that
// FIRMADIGITAL_RESPUESTAS names: one line per question, put into the real window; the end of
// the lines cancels. Each question is also written to standard error, so a test can see what
// was asked.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/signer/answers.h"

namespace signer {
namespace {

class DescriptorAnswers : public Answers {
  public:
    explicit DescriptorAnswers(FILE* in) : in_(in) {}
    std::optional<std::string> answer(const std::string& question) override {
        std::fprintf(stderr, "%s\n", question.c_str());
        char* line = nullptr;
        size_t size = 0;
        const ssize_t n = ::getline(&line, &size, in_);
        std::optional<std::string> out;
        if (n >= 0) out = std::string(line, static_cast<size_t>(n));
        std::free(line);
        if (out && !out->empty() && out->back() == '\n') out->pop_back();
        return out;
    }

  private:
    FILE* in_;
};

}  // namespace

std::unique_ptr<Answers> scriptedAnswers() {
    const char* fd = std::getenv("FIRMADIGITAL_RESPUESTAS");
    if (!fd || *fd < '0' || *fd > '9' || fd[1] != '\0') return nullptr;
    FILE* in = ::fdopen(*fd - '0', "r");
    return in ? std::make_unique<DescriptorAnswers>(in) : nullptr;
}

}  // namespace signer
