/*
 * Supplies no scripted answers, so questions go to the person.
 */
#include "app/signer/answers.h"

namespace signer {

std::unique_ptr<Answers> scriptedAnswers() {
    return nullptr;
}

}  // namespace signer
