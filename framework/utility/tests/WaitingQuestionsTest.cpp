// Modal questions waiting in local event loops: one on show at a time, a
// question asked while another waits stacking on it or replacing it.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTimer>

#include "framework/utility/CWaitingQuestions.h"
#include "testing/qt/QtTestApp.h"

namespace {

using NWUTILITY::CWaitingQuestions;

TEST(WaitingQuestions, AStackedQuestionIsAnsweredFirstAndTheOneBeforeShowsAgain) {
    qtTestApp();
    CWaitingQuestions questions(CWaitingQuestions::Nesting::Stack);
    QStringList shown;
    int inner = -1;
    EXPECT_FALSE(questions.Answer(1)) << "none on show";
    // Ask blocks in a local event loop, so whatever is to happen during the question must be
    // queued before it. This timer fires inside the first question, and the one nested in it
    // inside the second.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(questions.Answer(2));
            EXPECT_TRUE(questions.IsWaiting()) << "the first still waits";
            QTimer::singleShot(0, [&] {
                // Runs the first question's show function again, which adds the last "first" to
                // the list.
                EXPECT_TRUE(questions.ShowWaiting());
                EXPECT_TRUE(questions.Answer(3));
            });
        });
        inner = questions.Ask([&] { shown << "second"; }, 0);
    });
    EXPECT_EQ(questions.Ask([&] { shown << "first"; }, 0), 3);
    EXPECT_EQ(inner, 2);
    EXPECT_EQ(shown, (QStringList{"first", "second", "first"}));
    EXPECT_FALSE(questions.IsWaiting());
    EXPECT_FALSE(questions.ShowWaiting());
}

TEST(WaitingQuestions, AReplacedQuestionEndsUnansweredAndAHiddenOneTakesNoAnswer) {
    qtTestApp();
    CWaitingQuestions questions(CWaitingQuestions::Nesting::Replace);
    int inner = -1;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            // Hiding does not end the question: it still waits, but takes an answer only after
            // ShowWaiting.
            questions.Hide();
            EXPECT_FALSE(questions.Answer(5)) << "another box is on show";
            EXPECT_TRUE(questions.ShowWaiting());
            EXPECT_TRUE(questions.Answer(1));
        });
        inner = questions.Ask([] {}, 0);
    });
    // The second argument is what a question returns when it ends unanswered, here -7 because the
    // inner one replaced it.
    EXPECT_EQ(questions.Ask([] {}, -7), -7);
    EXPECT_EQ(inner, 1);
    // Nothing else is queued to answer this one, so losing the early answer would leave Ask
    // waiting forever.
    EXPECT_EQ(questions.Ask([&] { questions.Answer(4); }, 0), 4) << "an answer given while it shows counts";
}

}  // namespace
