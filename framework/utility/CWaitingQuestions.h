#pragma once

// The modal questions of a message-box manager: each question's caller waits,
// with the event loop running, in a local loop of its own until the box on
// show answers it; one question at a time is on show.
#include <QEventLoop>

#include <functional>
#include <vector>

namespace NWUTILITY {

class CWaitingQuestions {
public:
    // What a question asked while another one waits does to that one.
    enum class Nesting {
        // The new one is shown; once it is answered the one before can show again.
        Stack,
        // The earlier one ends at once with its unanswered result.
        Replace,
    };

    explicit CWaitingQuestions(Nesting nesting) : m_nesting(nesting) {}
    CWaitingQuestions(const CWaitingQuestions&) = delete;
    CWaitingQuestions& operator=(const CWaitingQuestions&) = delete;

    // Puts the question on show through show and waits for its answer;
    // unanswered when a later question replaced it.
    int Ask(const std::function<void()>& show, int unanswered);
    // Answers the question on show and ends its wait; false when none is on show.
    bool Answer(int result);
    // Another box took the place of the question on show; it waits on.
    void Hide() { m_shown = nullptr; }
    // Shows the latest question that waits unshown again; false when none does.
    bool ShowWaiting();
    // Whether a question waits for its answer, shown or not.
    bool IsWaiting() const;

private:
    struct Question {
        std::function<void()> show;
        QEventLoop loop;
        int unanswered = 0;
        int result = 0;
        bool answered = false;
    };

    void Show(Question& question);
    static void End(Question& question, int result);

    Nesting m_nesting;
    // Innermost last; each lives on the stack of its Ask.
    std::vector<Question*> m_questions;
    Question* m_shown = nullptr;
};

}  // namespace NWUTILITY
