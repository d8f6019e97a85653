#include "Drive/DrivePage.h"
#include "TextSupport.h"

#include <chrono>
#include <gtest/gtest.h>

using Outcome = ECorvaneTransferOutcome;

namespace
{
	const std::string origin = "https://drive.example/";
	const std::string page = origin + "folder/uc?id=one&export=download";

	FCorvaneDrivePage read(const std::string& html, int code = 200)
	{
		return CorvaneDrive::ReadPage(text(html), text(page), code);
	}

	const std::string todays = R"(<!DOCTYPE html><html><head><title>Virus scan warning</title><meta charset="utf-8">
<style>form[action="x"] { }</style><script nonce="a">var f = '<form action="https://evil/"><input type=hidden name=confirm></form>';</script></head>
<body><div class="uc-main"><p class="uc-warning-caption">Google Drive can't scan this file for viruses.</p>
<form id="download-form" action="https://files.example/download" method="get">
<input type="submit" id="uc-download-link" class="jfk-button" value="Download anyway"/><input type="hidden" name="id" value="one">
<input type="hidden" name="export" value="download"><input type="hidden" name="confirm" value="t">
<input type="hidden" name="uuid" value="0a-b 1"></form><a href="/settings">Sign in</a></div></body></html>)";

	const std::string todaysFile = "https://files.example/download?id=one&export=download&confirm=t&uuid=0a-b%201";
} // namespace

TEST(DrivePage, LeadsToTheFileHoweverItIsWritten)
{
	struct Case
	{
		const char* name;
		std::string html;
		std::string file; // empty = none
	};
	const std::string hidden = "<input type=hidden name=confirm value=t>";
	const Case cases[] = {
		{"today's", todays, todaysFile},
		{"shuffled, unquoted, other case", "<FORM METHOD=GET ACTION=/d ><INPUT VALUE=t NAME='confirm' TYPE=\"HIDDEN\"/></FORM>",
			origin + "d?confirm=t"},
		{"entities",
			"<form action='/d&#47;&#x1F600;e?old=1#f'><input type=hidden name=confirm value='a&amp;b&quot;&lt;&bogus;&#0;&#x10FFFF;&#1114112;&amp'></form>",
			origin + "d/\xF0\x9F\x98\x80"
					 "e?confirm=a%26b%22%3C%26bogus%3B%26%230%3B%F4%8F%BF%BF%EF%BF%BD%26amp"},
		{"an action beside the page", "<form action=d>" + hidden, origin + "folder/d?confirm=t"},
		{"an action without a scheme", "<form action=//other.example/d>" + hidden, "https://other.example/d?confirm=t"},
		{"no action", "<form>" + hidden, origin + "folder/uc?confirm=t"},
		{"a user in the action", "<form action=https://me:secret@files.example/d>" + hidden, "https://files.example/d?confirm=t"},
		{"only hidden fields, the first of two values",
			"<form action=/d><input name=q value=1><input type=checkbox name=c><input type=hidden name=confirm value=t value=u>",
			origin + "d?confirm=t"},
		{"other forms before it", "<form action=/s><input type=hidden name=x></form><form action=/d>" + hidden, origin + "d?confirm=t"},
		{"a form in a form", "<form action=/d><form action=/e>" + hidden, origin + "d?confirm=t"},
		{"a link", "<a href='/x'>1</a><a href=\"/uc?id=one&amp;confirm=ab&amp;x=1\">2</a>", origin + "uc?id=one&confirm=ab&x=1"},
		{"in a comment", "<!-- <form action=/d>" + hidden + "</form> -->", ""},
		{"behind a short comment", "<!--><form action=/d>" + hidden, origin + "d?confirm=t"},
		{"in a text field", "<textarea><form action=/d>" + hidden + "</form></textarea>", ""},
		{"a form that posts", "<form method=post action=/d>" + hidden, ""},
		{"another protocol", "<form action='javascript:alert(1)'>" + hidden, ""},
		{"a file of this machine", "<form action='file:///etc/passwd'>" + hidden, ""},
		{"openly after safely", "<form action=http://files.example/d>" + hidden, ""},
		{"back strokes", "<form action='https:\\\\files.example\\d'>" + hidden, ""},
		{"a blank in the address", "<form action='https://files.example/a b'>" + hidden, ""},
		{"a field outside", hidden + "<form action=/d></form>" + hidden, ""},
		{"too long", "<form action=/d>" + hidden + "<input type=hidden name=x value=" + std::string(20'000, 'x') + ">", ""},
		{"broken off in a tag", "<form action=/d><input type=hidden name=confirm value=\"t", ""},
		{"broken off in a name", "<form action=/d><inp", ""},
	};
	for (const Case& each : cases)
	{
		SCOPED_TRACE(each.name);
		const FCorvaneDrivePage found = read(each.html);
		EXPECT_EQ(utf8(found.FileAddress), each.file);
		EXPECT_EQ(found.Sentence.IsEmpty(), !each.file.empty());
	}
}

TEST(DrivePage, SaysWhyThereIsNoFile)
{
	struct Case
	{
		std::string html;
		int code;
		Outcome outcome;
	};
	const Case cases[] = {
		{"<title>Google Drive - Quota exceeded</title><p>Sign in</p>", 200, Outcome::QuotaReached},
		{"<p>Sorry, you can't view or download.\n Too  many\tusers have <b>viewed</b> or&nbsp;downloaded this file", 200,
			Outcome::QuotaReached},
		{"<p>The download quota for this file has been exceeded", 403, Outcome::QuotaReached},
		{"<title>Sign in</title>", 200, Outcome::NotPermitted},
		{"<h1>You need access</h1>", 200, Outcome::NotPermitted},
		{"<form method=post action=/login><input type=password name=p></form>", 200, Outcome::NotPermitted},
		{"", 401, Outcome::NotPermitted},
		{todays, 403, Outcome::NotPermitted},
		{"<p>Welcome</p><script>'quota exceeded'</script>", 200, Outcome::ServerError},
		{"", 200, Outcome::ServerError},
	};
	for (const Case& each : cases)
	{
		SCOPED_TRACE(each.html);
		const FCorvaneDrivePage found = read(each.html, each.code);
		EXPECT_EQ(found.Failure, each.outcome);
		EXPECT_TRUE(found.FileAddress.IsEmpty());
		EXPECT_FALSE(found.Sentence.IsEmpty());
	}
}

TEST(DrivePage, OfAnyLengthAndShapeIsReadInTimeThatGrowsWithItsLength)
{
	const auto begin = std::chrono::steady_clock::now();
	for (const std::string part : {"<", "<a ", "<a b='", "&", "&#", "<!--", "<script>", "</script", "<form>", "<input type=hidden name=a>",
			 "= ", "<a b=c ", "</", "\xEF\xBF\xBD"})
	{
		std::string html = "<form action=/d>";
		while (html.size() < CorvaneDrive::MostPageBytes)
		{
			html += part;
		}
		EXPECT_TRUE(read(html).FileAddress.IsEmpty()) << part;
	}
	EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(60)); // squares of such lengths take hours
}

TEST(DriveID, HasLettersDigitsAndTwoSignsOnly)
{
	for (const std::string& id : {std::string("azAZ09-_"), std::string(256, 'x')})
	{
		EXPECT_TRUE(CorvaneDrive::FindIDFault(text(id)).IsEmpty()) << id;
	}
	for (const std::string& id : {std::string(), std::string(257, 'x'), std::string("a`"), std::string("a{"), std::string("@"),
			 std::string("["), std::string("/"), std::string(":"), std::string("\u00e4"), std::string("\u0141")})
	{
		EXPECT_FALSE(CorvaneDrive::FindIDFault(text(id)).IsEmpty()) << id;
	}
}
