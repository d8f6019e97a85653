#include "Upload/UploadMachine.h"
#include "TextSupport.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Outcome = ECorvaneTransferOutcome;
using Do = ECorvaneUploadAction;
using End = ECorvaneExchangeEnd;

namespace
{
	using Machine = FCorvaneUploadMachine;
	constexpr int64 size = 1000;

	/** Something that happens, and what is to be done then. */
	struct Step
	{
		std::function<FCorvaneUploadStep(Machine&, double)> happens;
		Do action = Do::None;
		double wait = 0;
		int32 code = 0;
	};

	Step start(Do then = Do::Find, const char* fault = "")
	{
		return {[=](Machine& m, double now) { return m.Start(now, text(fault)); }, then};
	}
	Step found(Do then = Do::Send, int64 bytes = size, Outcome failure = Outcome::Running)
	{
		return {[=](Machine& m, double now)
			{
				FCorvaneUploadFound files;
				files.TotalBytes = bytes;
				files.Result.Failure = failure;
				files.Result.Sentence = text(failure == Outcome::Running ? "" : "why");
				return m.OnFound(now, files);
			},
			then};
	}
	/** @param sent  bytes of the body that were handed out. @param code  0 = no answer. */
	Step ends(End kind, int64 sent, int32 code, Do then, double wait = 0, const char* retryAfter = "", Outcome body = Outcome::Running)
	{
		return {[=](Machine& m, double now)
			{
				FCorvaneUploadTryEnd end;
				end.Exchange.End = kind;
				end.Exchange.SentBytes = sent;
				end.Exchange.Answer.Code = code;
				end.Exchange.Answer.RetryAfter = text(retryAfter);
				end.Body.bWhole = sent == m.GetReport().TotalBytes && body == Outcome::Running;
				end.Body.Result.Failure = body;
				end.Body.Result.Sentence = text(body == Outcome::Running ? "" : "why");
				end.Random = 0.5;
				return m.OnTryEnded(now, end);
			},
			then, wait, code};
	}
	Step does(FCorvaneUploadStep (Machine::*call)(double), Do then, double wait = 0)
	{
		return {[=](Machine& m, double now) { return (m.*call)(now); }, then, wait};
	}
	Step waitOver(Do then = Do::Send)
	{
		return does(&Machine::OnWaitOver, then);
	}

	enum Sending
	{
		Put,
		Post,
		FreePost // that may be repeated
	};

	struct Case
	{
		const char* what;
		std::vector<Sending> sendings;
		std::vector<Step> steps; // after the start and the look for the files, unless they begin with a start
		Outcome outcome = Outcome::Running;
		int32 attempts = 1;
		int32 restarts = 0;
	};

	const std::vector<Sending> any = {Put, Post, FreePost}, again = {Put, FreePost}, once = {Post};

	const std::vector<Case> cases = {
		{"taken", any, {ends(End::Done, size, 201, Do::Tell)}, Outcome::Succeeded},
		{"taken, with more to say than anybody keeps", any, {ends(End::StoppedByUs, size, 200, Do::Tell)}, Outcome::Succeeded},
		{"an empty body is taken", any, {start(), found(Do::Send, 0), ends(End::Done, 0, 204, Do::Tell)}, Outcome::Succeeded},
		{"refused for ever", any, {ends(End::Done, size, 413, Do::Tell)}, Outcome::ServerError},
		{"refused in the middle, by a server that hangs up", any, {ends(End::Dropped, 10, 401, Do::Tell)}, Outcome::ServerError},
		{"sent elsewhere", any, {ends(End::Dropped, size, 307, Do::Tell)}, Outcome::ServerError},

		{"nothing was sent: no connection", any,
			{ends(End::NoConnection, 0, 0, Do::Wait, 0.5), waitOver(), ends(End::NoConnection, 0, 0, Do::Wait, 1), waitOver(),
				ends(End::Done, size, 200, Do::Tell)},
			Outcome::Succeeded, 3},
		{"nothing was sent: a busy server, and then none", any,
			{ends(End::Done, 0, 503, Do::Wait, 0.5), waitOver(), ends(End::NoConnection, 0, 0, Do::Wait, 1)}, Outcome::Running, 2},
		{"nothing was sent: the connection broke off", any, {ends(End::Dropped, 0, 0, Do::Wait, 0.5)}},
		{"nothing was sent: the server was busy", any, {ends(End::Done, 0, 503, Do::Wait, 2.5, "2")}},
		{"an empty body and no connection", any, {start(), found(Do::Send, 0), ends(End::NoConnection, 0, 0, Do::Wait, 0.5)}},
		{"an empty body may have arrived", once, {start(), found(Do::Send, 0), ends(End::Dropped, 0, 0, Do::Tell)}, Outcome::Dropped},

		{"some was sent", once, {ends(End::Dropped, 1, 0, Do::Tell)}, Outcome::Dropped},
		{"all was sent", once, {ends(End::Stalled, size, 0, Do::Tell)}, Outcome::Stalled},
		{"some was sent to a busy server", once, {ends(End::Done, 1, 503, Do::Tell, 0, "2")}, Outcome::ServerError},
		{"the answer breaks off", once, {ends(End::Dropped, size, 200, Do::Tell)}, Outcome::Dropped},
		{"well, before it had all", once, {ends(End::Done, 999, 200, Do::Tell)}, Outcome::Dropped},

		{"a drop, silence and trouble", again,
			{ends(End::Dropped, 1, 0, Do::Wait, 0.5), waitOver(), ends(End::Stalled, size, 0, Do::Wait, 1), waitOver(),
				ends(End::TimedOut, size, 0, Do::Wait, 2), waitOver(), ends(End::Done, size, 500, Do::Tell)},
			Outcome::ServerError, 4, 3},
		{"the same, with an end that is good", again,
			{ends(End::Dropped, size, 200, Do::Wait, 0.5), waitOver(), ends(End::Done, 999, 200, Do::Wait, 1), waitOver(),
				ends(End::Done, size, 200, Do::Tell)},
			Outcome::Succeeded, 3, 2},
		{"each of the passing ones", again,
			{ends(End::Done, size, 408, Do::Wait, 0.5), waitOver(), ends(End::Done, size, 425, Do::Wait, 1), waitOver(),
				ends(End::Dropped, size, 429, Do::Wait, 10, "9")},
			Outcome::Running, 3, 3},
		{"a server that wants to be left alone for too long", again, {ends(End::Done, size, 503, Do::Tell, 0, "11")}, Outcome::ServerError},
		{"a server that never will", any, {ends(End::Done, size, 501, Do::Tell)}, Outcome::ServerError},

		{"the file changed", any, {ends(End::Dropped, 10, 0, Do::Tell, 0, "", Outcome::CannotRead)}, Outcome::CannotRead},
		{"the file changed, whatever the server says", any, {ends(End::Done, size, 200, Do::Tell, 0, "", Outcome::CannotRead)},
			Outcome::CannotRead},
		{"another hash", any, {ends(End::Cancelled, 10, 0, Do::Tell, 0, "", Outcome::WrongHash)}, Outcome::WrongHash},
		{"a fault", any, {start(Do::Tell, "no")}, Outcome::Refused, 0},
		{"no file", any, {start(), found(Do::Tell, 0, Outcome::CannotRead)}, Outcome::CannotRead, 0},
		{"too large", any, {start(), found(Do::Tell, MAX_int32 + int64(1))}, Outcome::Refused, 0},
		{"just not too large", any, {start(), found(Do::Send, MAX_int32)}},
		{"not sent", any, {ends(End::NotSent, 0, 0, Do::Tell)}, Outcome::Refused},
		{"the end of the HTTP module", any, {ends(End::Cancelled, 10, 0, Do::Tell)}, Outcome::Ended},

		{"a pause lets a try end", any, {does(&Machine::Pause, Do::None), ends(End::Done, size, 200, Do::Tell)}, Outcome::Succeeded},
		{"a pause holds back the first try", any,
			{start(), does(&Machine::Pause, Do::None), found(Do::None), waitOver(Do::None), does(&Machine::Continue, Do::Send)}},
		{"a pause holds back the next try, and does not shorten its wait", any,
			{ends(End::NoConnection, 0, 0, Do::Wait, 0.5), does(&Machine::Pause, Do::None), waitOver(Do::None),
				does(&Machine::Continue, Do::Wait, 0.2), waitOver(), does(&Machine::Pause, Do::None), does(&Machine::Continue, Do::None)},
			Outcome::Running, 2},

		{"a cancel of one that waits in a queue", any, {does(&Machine::Cancel, Do::None), start(Do::Tell)}, Outcome::Cancelled, 0},
		{"a cancel before the files are found", any, {start(), does(&Machine::Cancel, Do::None), found(Do::Tell)}, Outcome::Cancelled, 0},
		{"a cancel of a try, and what comes too late", any,
			{does(&Machine::Cancel, Do::Stop), does(&Machine::Cancel, Do::None), does(&Machine::Pause, Do::None),
				ends(End::Cancelled, 10, 0, Do::Tell), does(&Machine::Continue, Do::None), waitOver(Do::None)},
			Outcome::Cancelled},
		{"a cancel of what the server has taken", any, {does(&Machine::Cancel, Do::Stop), ends(End::Done, size, 200, Do::Tell)},
			Outcome::Succeeded},
		{"a cancel of a wait", any, {ends(End::NoConnection, 0, 0, Do::Wait, 0.5), does(&Machine::Cancel, Do::Tell)}, Outcome::Cancelled},
		{"the end of the program", any, {does(&Machine::EndOfProgram, Do::Stop), ends(End::Cancelled, size, 0, Do::Tell)}, Outcome::Ended},
	};

	void expectSteps(const Case& each, Sending sending)
	{
		constexpr double secondsOfStep = 0.1;
		FCorvaneUploadOptions options;
		options.Attempts = 4;
		options.LongestWaitSeconds = 10;
		options.bMayBeRepeated = sending == FreePost;
		Machine machine(TEXT("http://user:secret@host/"), sending == Put ? TEXT("PUT") : TEXT("POST"), options);
		const bool beginsEarlier = each.attempts == 0 || each.steps.front().action == Do::Find;
		std::vector<Step> steps = beginsEarlier ? std::vector<Step>{} : std::vector<Step>{start(), found()};
		steps.insert(steps.end(), each.steps.begin(), each.steps.end());
		double now = 0;
		int number = 0, lastCode = 0;
		for (const Step& step : steps)
		{
			SCOPED_TRACE("step " + std::to_string(number++));
			now += secondsOfStep;
			const FCorvaneUploadStep done = step.happens(machine, now);
			lastCode = step.code != 0 ? step.code : lastCode; // a try without an answer leaves that of the one before
			EXPECT_EQ(done.Action, step.action);
			EXPECT_NEAR(done.WaitSeconds, step.wait, 1e-9);
		}
		const FCorvaneTransferReport& report = machine.GetReport();
		EXPECT_EQ(machine.IsOver(), each.outcome != Outcome::Running);
		EXPECT_EQ(report.Outcome, each.outcome) << utf8(report.Sentence);
		EXPECT_EQ(report.Sentence.IsEmpty(), !machine.IsOver());
		EXPECT_EQ(report.Attempts, each.attempts);
		EXPECT_EQ(report.Restarts, each.restarts);
		EXPECT_EQ(report.RestartReasons.Num(), each.restarts);
		EXPECT_LE(report.TransferredBytes - report.RepeatedBytes, size); // how far it is
		EXPECT_EQ(utf8(report.AskedAddress), "http://host/");
		EXPECT_EQ(report.Code, lastCode);
	}
} // namespace

TEST(UploadMachine, SaysWhatToDo)
{
	for (const Case& each : cases)
	{
		for (const Sending sending : each.sendings)
		{
			SCOPED_TRACE(testing::Message() << each.what << ", "
											<< (sending == Put       ? "PUT"
												   : sending == Post ? "POST"
																	 : "POST, repeatable"));
			expectSteps(each, sending);
		}
	}
}

TEST(UploadMachine, WarnsOfWhatMayHaveArrived)
{
	for (const int64 sent : {size - 1, size})
	{
		Machine machine(TEXT("http://host/"), TEXT("POST"), FCorvaneUploadOptions());
		for (const Step& step : {start(), found(), ends(End::Dropped, sent, 0, Do::Tell)})
		{
			step.happens(machine, 0);
		}
		EXPECT_EQ(machine.GetReport().HowToGoOn.IsEmpty(), sent < size);
		EXPECT_THAT(utf8(machine.GetReport().Sentence), testing::HasSubstr("not sent again"));
	}
}
