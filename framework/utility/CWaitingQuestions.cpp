/*
 * Lets a caller wait for an answer while events are still handled. Ask registers a Question that
 * lives on its own stack, shows it and runs its local loop; Answer, or a later Ask in Replace
 * mode, stores a result through End and quits that loop.
 */
#include "framework/utility/CWaitingQuestions.h"

#include <algorithm>

namespace NWUTILITY {

void CWaitingQuestions::End(Question& question, int result) {
    question.answered = true;
    question.result = result;
    question.loop.quit();
}

void CWaitingQuestions::Show(Question& question) {
    // On show before the box appears, so that an answer given at once counts, and
    // again after it: showing the box may have hidden what was shown before.
    m_shown = &question;
    question.show();
    if (!question.answered) m_shown = &question;
}

int CWaitingQuestions::Ask(const std::function<void()>& show, int unanswered) {
    // The earlier loops are told to quit here, but their Ask calls lie below this one on the stack
    // and return only after it.
    if (m_nesting == Nesting::Replace)
        for (Question* earlier : m_questions)
            if (!earlier->answered) End(*earlier, earlier->unanswered);
    Question question;
    question.show = show;
    question.unanswered = unanswered;
    question.result = unanswered;
    m_questions.push_back(&question);
    Show(question);
    // Quitting a loop that is not running yet has no effect, so after an answer given during show,
    // exec would wait on.
    if (!question.answered) question.loop.exec();
    if (m_shown == &question) m_shown = nullptr;
    m_questions.erase(std::find(m_questions.begin(), m_questions.end(), &question));
    return question.result;
}

bool CWaitingQuestions::Answer(int result) {
    Question* question = m_shown;
    if (!question) return false;
    m_shown = nullptr;
    End(*question, result);
    return true;
}

bool CWaitingQuestions::ShowWaiting() {
    const auto waiting = std::find_if(m_questions.rbegin(), m_questions.rend(),
                                      [](const Question* question) { return !question->answered; });
    if (waiting == m_questions.rend()) return false;
    Show(**waiting);
    return true;
}

bool CWaitingQuestions::IsWaiting() const {
    return std::any_of(m_questions.begin(), m_questions.end(),
                       [](const Question* question) { return !question->answered; });
}

}  // namespace NWUTILITY
