#include "Events/FollowMachine.h"
#include "TextSupport.h"

#include <functional>
#include <gtest/gtest.h>

using Outcome = ECorvaneTransferOutcome;
using Do = ECorvaneFollowAction;
using End = ECorvaneExchangeEnd;

namespace
{
	using Machine = FCorvaneFollowMachine;
	constexpr double secondsOfStep = 1;

	FCorvaneAnswer answerOf(int32 code, const char* type = "text/event-stream", const char* retryAfter = "")
	{
		FCorvaneAnswer answer;
		answer.Code = code;
		answer.ContentType = text(type);
		answer.RetryAfter = text(retryAfter);
		return answer;
	}

	/** Something that happens, and what is to be done then. */
	struct Step
	{
		std::function<FCorvaneFollowStep(Machine&, double)> happens;
		Do action = Do::None;
		double wait = 0;
	};

	Step start(const char* fault = "")
	{
		return {[=](Machine& m, double now) { return m.Start(now, text(fault)); }, *fault != 0 ? Do::Tell : Do::Prepare};
	}
	Step prepared(Do then = Do::Ask, const char* fault = "")
	{
		return {[=](Machine& m, double now) { return m.OnPrepared(now, text(fault)); }, then};
	}
	Step opens(int events)
	{
		return {[=](Machine& m, double now)
			{
				m.OnAnswer(now, answerOf(200));
				for (int event = 0; event < events; ++event)
				{
					m.OnEvent();
				}
				return FCorvaneFollowStep();
			}};
	}
	Step ends(End kind, const FCorvaneAnswer& answer, Do then, double wait = 0, double retry = -1)
	{
		return {[=](Machine& m, double now)
			{
				FCorvaneFollowTryEnd end;
				end.Exchange.End = kind;
				end.Exchange.Answer = answer;
				end.Exchange.bAnswerIsWhole = answer.Code != 0;
				end.RetrySeconds = retry;
				end.Random = 0.5;
				return m.OnTryEnded(now, end);
			},
			then, wait};
	}
	Step does(FCorvaneFollowStep (Machine::*call)(double), Do then)
	{
		return {[=](Machine& m, double now) { return (m.*call)(now); }, then};
	}
	Step later(double seconds)
	{
		return {[=](Machine&, double) { return FCorvaneFollowStep(); }, Do::None, -seconds};
	}

	Step waitOver()
	{
		return does(&Machine::OnWaitOver, Do::Prepare);
	}
	Step pause(Do then)
	{
		return does(&Machine::Pause, then);
	}
	Step goOn(Do then)
	{
		return does(&Machine::Continue, then);
	}
	Step cancel(Do then)
	{
		return does(&Machine::Cancel, then);
	}
	Step exits(Do then)
	{
		return does(&Machine::EndOfProgram, then);
	}

	struct FollowCase
	{
		const char* what;
		std::vector<Step> steps;
		Outcome outcome = Outcome::Running;
		int32 attempts = 1;
		bool reconnects = true;
		bool posts = false;
	};

	const FCorvaneAnswer stream = answerOf(200), noAnswer;

	const std::vector<FollowCase> followCases = {
		{"an orderly end", {start(), prepared(), opens(2), ends(End::Done, stream, Do::Wait, 3), waitOver(), prepared()}, Outcome::Running,
			2},
		{"the server says how long, and that holds",
			{start(), prepared(), opens(1), ends(End::Dropped, stream, Do::Wait, 0.5, 0.5), waitOver(), prepared(), opens(1),
				ends(End::Stalled, stream, Do::Wait, 0.5)},
			Outcome::Running, 2},
		{"tries that bring nothing are spread ever wider, until an event comes",
			{start(), prepared(), ends(End::NoConnection, noAnswer, Do::Wait, 3 + 1.5), waitOver(), prepared(), opens(0),
				ends(End::Dropped, stream, Do::Wait, 3 + 3), waitOver(), prepared(), ends(End::Dropped, noAnswer, Do::Wait, 3 + 6),
				waitOver(), prepared(), opens(1), ends(End::Dropped, stream, Do::Wait, 3)},
			Outcome::Running, 4},
		{"a server that wants no wait does not get all of it",
			{start(), prepared(), opens(0), ends(End::Done, stream, Do::Wait, 1.5, 0), waitOver(), prepared(), opens(1),
				ends(End::Done, stream, Do::Wait, 0)},
			Outcome::Running, 2},
		{"a stream that was silent for long was a good one",
			{start(), prepared(), opens(0), later(10), ends(End::Stalled, stream, Do::Wait, 3)}},
		{"the time before its lines is none of it", {start(), prepared(), later(10), opens(0), ends(End::Stalled, stream, Do::Wait, 4.5)}},
		{"one that brings its lines alone is open",
			{start(), prepared(), ends(End::Stalled, stream, Do::Wait, 4.5), waitOver(), prepared(),
				ends(End::Dropped, stream, Do::Wait, 6), waitOver(), prepared(), later(10), ends(End::Stalled, stream, Do::Wait, 3)},
			Outcome::Running, 3},
		{"a busy server says when", {start(), prepared(), ends(End::Done, answerOf(503, "", "120"), Do::Wait, 120)}},
		{"also in the lines of a long page",
			{start(), prepared(), ends(End::StoppedByUs, answerOf(503, "text/html", "120"), Do::Wait, 120)}},
		{"and not later than in an hour", {start(), prepared(), ends(End::Done, answerOf(429, "", "99999"), Do::Wait, 3600)}},
		{"parameters of the type do not matter",
			{start(), prepared(), opens(1), ends(End::Done, answerOf(200, "Text/Event-Stream ; charset=latin1"), Do::Wait, 3), waitOver(),
				prepared(), ends(End::Done, answerOf(200, "text/event-stream;"), Do::Wait, 4.5), waitOver(), prepared(),
				ends(End::Done, answerOf(200, "text/event-stream;bogus"), Do::Wait, 6)},
			Outcome::Running, 3},
		{"no more events", {start(), prepared(), ends(End::Done, answerOf(204, ""), Do::Tell)}, Outcome::Ended},
		{"a refusal", {start(), prepared(), ends(End::Done, answerOf(401), Do::Tell)}, Outcome::ServerError},
		{"a part", {start(), prepared(), ends(End::Done, answerOf(206), Do::Tell)}, Outcome::ServerError},
		{"a page", {start(), prepared(), ends(End::StoppedByUs, answerOf(200, "text/event-streams"), Do::Tell)}, Outcome::ServerError},
		{"not sent", {start(), prepared(), ends(End::NotSent, noAnswer, Do::Tell)}, Outcome::Refused},
		{"the end of the HTTP module", {start(), prepared(), ends(End::Cancelled, noAnswer, Do::Tell)}, Outcome::Ended},
		{"a fault", {start("no")}, Outcome::Refused, 0},
		{"a fault in new headers", {start(), prepared(Do::Tell, "no")}, Outcome::Refused, 0},
		{"tries are used up",
			{start(), prepared(), opens(0), ends(End::Done, stream, Do::Wait, 4.5), waitOver(), prepared(),
				ends(End::Done, answerOf(500), Do::Wait, 6), waitOver(), prepared(), ends(End::NoConnection, noAnswer, Do::Wait, 9),
				waitOver(), prepared(), ends(End::NoConnection, noAnswer, Do::Tell)},
			Outcome::NoConnection, 4},
		{"too long", {start(), prepared(), opens(1), does(&Machine::OnTooLong, Do::Stop), ends(End::Cancelled, stream, Do::Tell)},
			Outcome::WrongSize},
		{"who does not keep up connects again", {start(), prepared(), opens(1), ends(End::StoppedByUs, stream, Do::Prepare)}},

		{"a pause while headers are asked for keeps the answer",
			{start(), pause(Do::None), prepared(Do::None), goOn(Do::Ask), opens(1), ends(End::Done, stream, Do::Wait, 3)}},
		{"a pause gives the connection up",
			{start(), prepared(), opens(1), pause(Do::Stop), pause(Do::None), ends(End::Cancelled, stream, Do::None), goOn(Do::Prepare),
				prepared()},
			Outcome::Running, 2},
		{"a pause that ends before the connection does", {start(), prepared(), opens(1), pause(Do::Stop), goOn(Do::None), pause(Do::None),
															 goOn(Do::None), ends(End::Cancelled, stream, Do::Prepare)}},
		{"a pause takes the place of a wait", {start(), prepared(), opens(1), ends(End::Done, stream, Do::Wait, 3), pause(Do::None),
												  does(&Machine::OnWaitOver, Do::None), goOn(Do::Prepare)}},
		{"once is enough, and it ended",
			{start(), prepared(), ends(End::NoConnection, noAnswer, Do::Wait, 4.5), waitOver(), prepared(), opens(1),
				ends(End::Done, stream, Do::Tell)},
			Outcome::Ended, 2, false},
		{"once is enough, and it broke off", {start(), prepared(), opens(1), ends(End::Dropped, stream, Do::Tell)}, Outcome::Dropped, 1,
			false},
		{"once is enough, and only its lines came", {start(), prepared(), ends(End::Dropped, stream, Do::Tell)}, Outcome::Dropped, 1,
			false},
		{"once is enough, and nobody took its events", {start(), prepared(), opens(1), ends(End::StoppedByUs, stream, Do::Tell)},
			Outcome::Dropped, 1, false},
		{"a question is asked again only if nobody can have taken it",
			{start(), prepared(), ends(End::NoConnection, noAnswer, Do::Wait, 4.5), waitOver(), prepared(),
				ends(End::Done, answerOf(503), Do::Wait, 6), waitOver(), prepared(), ends(End::Done, answerOf(504), Do::Tell)},
			Outcome::ServerError, 3, false, true},
		{"a question whose answer does not begin", {start(), prepared(), ends(End::Dropped, noAnswer, Do::Tell)}, Outcome::Dropped, 1,
			false, true},
		{"no more events, in a pause", {start(), prepared(), pause(Do::Stop), ends(End::Done, answerOf(204), Do::Tell)}, Outcome::Ended},

		{"a cancel before the first try", {start(), cancel(Do::None), prepared(Do::Tell)}, Outcome::Cancelled, 0},
		{"a cancel of a stream, and what comes too late",
			{start(), prepared(), opens(1), cancel(Do::Stop), cancel(Do::None), exits(Do::None), pause(Do::None),
				ends(End::Done, answerOf(204), Do::Tell), cancel(Do::None), goOn(Do::None), does(&Machine::OnWaitOver, Do::None)},
			Outcome::Cancelled},
		{"a cancel of a wait", {start(), prepared(), ends(End::Done, answerOf(500), Do::Wait, 4.5), cancel(Do::Tell)}, Outcome::Cancelled},
		{"a cancel of a pause", {start(), prepared(), pause(Do::Stop), ends(End::Cancelled, noAnswer, Do::None), cancel(Do::Tell)},
			Outcome::Cancelled},
		{"the end of the program", {start(), prepared(), opens(1), exits(Do::Stop), ends(End::Cancelled, stream, Do::Tell)},
			Outcome::Ended},
	};
} // namespace

TEST(FollowMachine, SaysWhatToDo)
{
	for (const FollowCase& each : followCases)
	{
		SCOPED_TRACE(each.what);
		FCorvaneFollowOptions options;
		options.Attempts = 3;
		options.bReconnect = each.reconnects;
		options.bPost = each.posts;
		Machine machine(TEXT("http://user:secret@host/"), options);
		double now = -3 * secondsOfStep; // an answer may come at 0
		int number = 0;
		for (const Step& step : each.steps)
		{
			SCOPED_TRACE("step " + std::to_string(number++));
			now += step.wait < 0 ? -step.wait : secondsOfStep;
			const FCorvaneFollowStep done = step.happens(machine, now);
			EXPECT_EQ(done.Action, step.action);
			EXPECT_DOUBLE_EQ(done.WaitSeconds, std::max(step.wait, 0.0));
		}
		EXPECT_EQ(machine.IsOver(), each.outcome != Outcome::Running);
		EXPECT_EQ(machine.GetReport().Outcome, each.outcome);
		EXPECT_EQ(machine.GetReport().Sentence.IsEmpty(), !machine.IsOver());
		EXPECT_EQ(machine.GetReport().Attempts, each.attempts);
		EXPECT_EQ(utf8(machine.GetReport().AskedAddress), "http://host/");
	}
}
