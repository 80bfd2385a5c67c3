#pragma once
// Answers that stand in for the person at the utility's questions. The utility a person runs
// links answers_none.cpp and asks the person; only the tests' build of it links a source of
// scripted answers, so nothing in the environment can answer a password prompt of the shipped
// program.
#include <memory>
#include <optional>
#include <string>

namespace signer {

class Answers {
  public:
    virtual ~Answers() = default;
    // The answer to a question (its text in UTF-8); nullopt cancels it.
    virtual std::optional<std::string> answer(const std::string& question) = 0;
};

// The scripted answers of this build; nullptr in the utility a person runs.
std::unique_ptr<Answers> scriptedAnswers();

}  // namespace signer
