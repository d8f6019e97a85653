#include "DownloadModel.h"

#include "Attempts/HttpDate.h"
#include "Download/TailCheck.h"
#include "TextSupport.h"

#include <algorithm>
#include <charconv>
#include <fmt/format.h>

namespace
{
	constexpr int64 year2000 = 630822816000000000; // ticks

	std::string dateOf(size_t minutes)
	{
		return utf8(CorvaneHttpDate::ToText(FDateTime(year2000 + static_cast<int64>(minutes) * 60 * 10'000'000)));
	}

	std::string headerIn(const TMap<FString, FString>& headers, const char* name)
	{
		return utf8(headers.FindRef(name));
	}

	/** @return first and last of "bytes=5-" and "bytes=5-9"; last is -1 when it is open. */
	std::pair<int64, int64> rangeOf(const std::string& text)
	{
		int64 first = -1, last = -1;
		const char* end = text.data() + text.size();
		const auto [at, error] = std::from_chars(text.data() + sizeof("bytes=") - 1, end, first);
		std::from_chars(std::min(at + 1, end), end, last);
		return {first, last};
	}
} // namespace

std::string Dice::bytes(int64 number)
{
	std::string made(static_cast<size_t>(number), '\0');
	std::generate(made.begin(), made.end(), [this] { return static_cast<char>(Random()); });
	return made;
}

void ModelServer::change(Dice& dice, Size size)
{
	const int64 old = static_cast<int64>(versions.back().size());
	const int64 now = size == Size::same ? old : size == Size::shorter ? dice.upTo(old) : old + 1 + dice.upTo(300);
	std::string changed = dice.bytes(now);
	// Where something tells versions apart, the ends may be the same.
	if (validator != Validator::none && size == Size::same && old > 1 && dice.chance(0.5))
	{
		changed = versions.back();
		changed[0] = static_cast<char>(changed[0] + 1);
	}
	versions.push_back(changed);
}

bool ModelServer::has(const std::string& bytes) const
{
	return std::find(versions.begin(), versions.end(), bytes) != versions.end();
}

std::vector<std::pair<std::string, std::string>> ModelServer::validators() const
{
	const size_t number = versions.size();
	const std::string tag = fmt::format("\"v{}\"", number);
	switch (validator)
	{
	case Validator::strong:
		return {{"ETag", tag}};
	case Validator::weak:
		return {{"ETag", "W/" + tag}};
	case Validator::date:
		return {{"Last-Modified", dateOf(number)}, {"Date", dateOf(number + 1000)}};
	case Validator::freshDate:
		return {{"Last-Modified", dateOf(number)}, {"Date", dateOf(number)}};
	default:
		return {};
	}
}

bool ModelServer::isOurs(const std::string& ifRange) const
{
	return validator != Validator::none && ifRange == validators().front().second;
}

ModelServer::Answer ModelServer::page(
	int code, const std::string& body, const std::vector<std::pair<std::string, std::string>>& lines) const
{
	FCorvaneAnswerReader reader;
	reader.TakeStatus(code);
	for (const auto& [name, value] : lines)
	{
		reader.TakeHeader(text(name), text(value));
	}
	Answer made;
	made.result.End = ECorvaneExchangeEnd::Done;
	made.result.Answer = reader.Get();
	made.result.bAnswerIsWhole = true;
	made.body = body;
	return made;
}

ModelServer::Answer ModelServer::whole(Dice& dice) const
{
	auto lines = validators();
	lines.emplace_back(dice.chance(hidesLength) ? "Transfer-Encoding" : "Content-Length", fmt::to_string(versions.back().size()));
	if (dice.chance(packs))
	{
		lines.emplace_back("Content-Encoding", "gzip"); // unpacked by the HTTP module
	}
	return page(200, versions.back(), lines);
}

ModelServer::Answer ModelServer::part(int64 first, int64 last, Dice& dice) const
{
	const std::string& file = versions.back();
	const int64 size = static_cast<int64>(file.size());
	if (first >= size)
	{
		return page(416, "", {{"Content-Range", fmt::format("bytes */{}", size)}});
	}
	last = last < 0 ? size - 1 : std::min(last, size - 1);
	if (dice.chance(partsOnly))
	{
		last = first + dice.upTo(last - first);
	}
	if (dice.chance(shifts) && first > 0)
	{
		--first;
	}
	auto lines = validators();
	lines.emplace_back("Content-Range", fmt::format("bytes {}-{}/{}", first, last, dice.chance(hidesTotal) ? "*" : fmt::to_string(size)));
	std::string body = file.substr(static_cast<size_t>(first), static_cast<size_t>(last - first + 1));
	body += dice.chance(tooLong) ? "more" : "";
	return page(206, body, lines);
}

ModelServer::Answer ModelServer::answer(const TMap<FString, FString>& headers, Dice& dice)
{
	if (dice.chance(changes))
	{
		change(dice, static_cast<Size>(dice.upTo(2)));
	}
	if (dice.chance(errorPage))
	{
		return page(404, "gone", {});
	}
	if (dice.chance(busy))
	{
		return page(503, "busy",
			dice.chance(0.5) ? std::vector<std::pair<std::string, std::string>>{{"Retry-After", "7"}}
							 : std::vector<std::pair<std::string, std::string>>{});
	}
	const std::string range = headerIn(headers, "Range");
	const std::string ifRange = headerIn(headers, "If-Range");
	const bool obeysIfRange = ifRange.empty() || isOurs(ifRange) || dice.chance(ignoresIfRange);
	if (range.empty() || !obeysIfRange || dice.chance(ignoresRanges))
	{
		return whole(dice);
	}
	const auto [first, last] = rangeOf(range);
	return part(first, last, dice);
}

ModelRun::ModelRun(ModelServer& server, ModelDisk& disk, Dice& dice, const FCorvaneDownloadOptions& options)
	: Server(server)
	, Disk(disk)
	, Chances(dice)
	, Options(options)
	, Machine(TEXT("http://user:secret@host/file?key"), TEXT("file"), options)
{
}

bool ModelRun::run()
{
	interrupt(); // while it waits in a queue
	FCorvaneDownloadStep step = Machine.Start(Now, FString());
	for (int turns = 0; step.Action != ECorvaneDownloadAction::Tell; ++turns)
	{
		if (turns == 20000 || step.Action == ECorvaneDownloadAction::None)
		{
			return false;
		}
		Now += 0.01;
		step = follow(step);
	}
	++told;
	// Nothing more may come of it, whatever is called.
	const FCorvaneDownloadStep after[] = {Machine.Cancel(Now), Machine.OnClosed(Now, 0), Machine.OnWaitOver(Now), Machine.Continue(Now),
		Machine.Pause(Now), Machine.OnAttemptEnded(Now, {}), Machine.Start(Now, FString())};
	told += static_cast<int>(
		std::count_if(std::begin(after), std::end(after), [](const auto& each) { return each.Action != ECorvaneDownloadAction::None; }));
	return true;
}

FCorvaneDownloadStep ModelRun::follow(const FCorvaneDownloadStep& step)
{
	switch (step.Action)
	{
	case ECorvaneDownloadAction::Look:
		return Machine.OnLooked(Now, Disk.hasTarget, FDateTime(year2000));
	case ECorvaneDownloadAction::LookForRest:
		return Machine.OnRestFound(Now, static_cast<int64>(Disk.part.size()), Disk.total);
	case ECorvaneDownloadAction::Open:
		return open(step);
	case ECorvaneDownloadAction::Ask:
		return exchange(step.Question);
	case ECorvaneDownloadAction::Wait:
		return wait(step.WaitSeconds);
	case ECorvaneDownloadAction::Hold:
		secure();
		Now += 3600;
		return Chances.chance(cancels) ? Machine.Cancel(Now) : Machine.Continue(Now);
	case ECorvaneDownloadAction::Finish:
		replaceTarget();
		return Machine.OnFinished(Now, {});
	case ECorvaneDownloadAction::Discard:
		Disk.part.clear();
		return Machine.OnClosed(Now, 0);
	default:
		secure();
		return Machine.OnClosed(Now, static_cast<int64>(Disk.part.size()));
	}
}

FCorvaneDownloadStep ModelRun::open(const FCorvaneDownloadStep& step)
{
	if (step.bAskIfNew && Disk.part.empty() && Chances.chance(0.8))
	{
		return exchange(step.Question);
	}
	FCorvaneDownloadOpened opened;
	opened.Length = static_cast<int64>(Disk.part.size());
	opened.Version = FCorvaneVersion::FromDisk(Disk.version.ETag, Disk.version.DateForDisk());
	opened.Total = Disk.total;
	return Machine.OnOpened(Now, opened);
}

FCorvaneDownloadStep ModelRun::interrupt()
{
	if (Chances.chance(ends))
	{
		return Machine.EndOfProgram(Now);
	}
	if (Chances.chance(cancels))
	{
		return Machine.Cancel(Now);
	}
	if (!Chances.chance(pauses))
	{
		return {};
	}
	const FCorvaneDownloadStep step = Machine.Pause(Now);
	if (step.Action == ECorvaneDownloadAction::Stop && Chances.chance(0.5))
	{
		Machine.Continue(Now); // before the exchange knows of the pause
	}
	return step;
}

FCorvaneDownloadStep ModelRun::wait(double seconds)
{
	longestWait = std::max(longestWait, seconds);
	secure();
	const FCorvaneDownloadStep step = interrupt();
	if (step.Action != ECorvaneDownloadAction::None)
	{
		return step;
	}
	Now += seconds;
	return Machine.OnWaitOver(Now);
}

FCorvaneDownloadStep ModelRun::exchange(const FCorvaneDownloadQuestion& question)
{
	FCorvaneAttemptEnd end;
	if (question.OnDisk > 0 && question.OnDisk != static_cast<int64>(Disk.part.size()))
	{
		++lost;
		end.Length = static_cast<int64>(Disk.part.size());
		return Machine.OnAttemptEnded(Now, end);
	}
	questions.push_back(question);
	end.Random = Chances.fraction() * 0.999;
	ModelServer::Answer answer = Server.answer(CorvaneDownload::MakeHeaders(question, Options), Chances);
	const bool stopped = interrupt().Action == ECorvaneDownloadAction::Stop;
	const bool reached = !Chances.chance(Server.noConnection);
	if (!reached || stopped || Chances.chance(Server.drops))
	{
		const int64 arrived = reached ? Chances.upTo(static_cast<int64>(answer.body.size())) : 0;
		answer.body.resize(static_cast<size_t>(arrived));
		answer.result.bAnswerIsWhole = arrived > 0;
		answer.result.Answer = arrived > 0 ? answer.result.Answer : FCorvaneAnswer();
		answer.result.End = stopped               ? ECorvaneExchangeEnd::Cancelled
							: !reached            ? ECorvaneExchangeEnd::NoConnection
							: Chances.chance(0.5) ? ECorvaneExchangeEnd::Stalled
												  : ECorvaneExchangeEnd::Dropped;
	}
	end.Exchange = answer.result;
	if (end.Exchange.bAnswerIsWhole)
	{
		take(question, answer.body, end);
	}
	end.Length = static_cast<int64>(Disk.part.size());
	const FCorvaneDownloadJudgement judged = CorvaneDownload::JudgeAnswer(question, end.Exchange.Answer);
	end.bFinished = CorvaneDownload::BringsWholeFile(question, judged, end) && Chances.chance(0.8);
	if (end.bFinished)
	{
		replaceTarget();
	}
	return Machine.OnAttemptEnded(Now, end);
}

/** What the real driver does with a body, in one piece. */
void ModelRun::take(const FCorvaneDownloadQuestion& question, const std::string& body, FCorvaneAttemptEnd& end)
{
	const FCorvaneDownloadJudgement judged = CorvaneDownload::JudgeAnswer(question, end.Exchange.Answer);
	if (!judged.TakesBody())
	{
		return;
	}
	if (Chances.chance(diskFull))
	{
		end.FileFailure = ECorvaneTransferOutcome::DiskFull;
		end.FileSentence = TEXT("full");
		return;
	}
	std::string bytes = body;
	end.bTooLong = judged.MostBytes >= 0 && static_cast<int64>(bytes.size()) > judged.MostBytes;
	bytes.resize(end.bTooLong ? static_cast<size_t>(judged.MostBytes) : bytes.size());
	if (judged.Verdict == ECorvaneDownloadVerdict::StartOverWithThis)
	{
		Disk.part.clear();
		Disk.version = judged.Version;
		Disk.total = judged.Total;
		end.bStartedOver = true;
	}
	if (judged.Verdict == ECorvaneDownloadVerdict::CompareThenAppend)
	{
		TArray<uint8> tail;
		tail.Append(reinterpret_cast<const uint8*>(Disk.part.data()) + question.From(), static_cast<int32>(question.Compare));
		FCorvaneTailCheck check(std::move(tail));
		bytes.erase(0, static_cast<size_t>(check.Take(reinterpret_cast<const uint8*>(bytes.data()), static_cast<int64>(bytes.size()))));
		end.bTailDiffers = check.Differs();
		end.bTailPassed = check.IsPassed();
		compared += check.IsPassed();
		bytes.resize(check.IsPassed() ? bytes.size() : 0);
	}
	appended += question.OnDisk > 0 && !end.bStartedOver && !bytes.empty();
	Disk.part += bytes;
	end.Written = static_cast<int64>(bytes.size());
}

void ModelRun::secure()
{
	if (Chances.chance(losses))
	{
		Disk.part.resize(static_cast<size_t>(Chances.upTo(static_cast<int64>(Disk.part.size()))));
	}
}

void ModelRun::replaceTarget()
{
	Disk.target = std::exchange(Disk.part, "");
	Disk.hasTarget = true;
}
