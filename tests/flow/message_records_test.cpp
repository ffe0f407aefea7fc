// The records the client's slots build, the server's answers to every type,
// the sequence numbers of both endpoints, the pools and refused sizes.
#include <functional>
#include <string>
#include <vector>

#include "tests/flow/message_world.h"

namespace {

using flow::GameMessage;
using flow_testing::hexOf;
using MessageRecords = flow_testing::MessageWorld;

// Hex of the payload; "." stands for a digit of a byte the slot leaves as
// the recycled record had it.
bool payloadMatches(const GameMessage& m, const std::string& expected) {
  // The payload starts at offset 16, behind the head, and takes two digits per byte. The lengths
  // are compared first so that one index is valid in both strings.
  const std::string actual = hexOf(m.bytes(), 16, m.size());
  if (actual.size() != expected.size()) return false;
  for (size_t i = 0; i < actual.size(); ++i) {
    if (expected[i] != '.' && expected[i] != actual[i]) return false;
  }
  return true;
}

// Two dots per byte: dots(11) covers the 22 digits left in a 28-byte record after a single written
// byte.
std::string dots(int bytes) { return std::string(static_cast<size_t>(bytes) * 2, '.'); }

// Little-endian floats.
const std::string kOne = "0000803f", kTwo = "00000040", kThree = "00004040", kMinusOne = "000080bf", kZero = "00000000",
                  kHalf = "0000003f", kFour = "00008040", kMinusTwo = "000000c0";
// Must stay below the strings it joins, because globals of one file are initialised in the order
// they are defined.
const std::string kPoint123 = kOne + kTwo + kThree;

// One expected record. The payload is hex from offset 16 to the end, so a 28-byte record needs 24
// digits and a 16-byte one none.
struct Record {
  int type;
  int size;
  std::string payload;
};

// A single call can queue more than one record; they are listed in the order they are sent.
struct SlotCase {
  const char* name;
  std::function<void(flow::LocalClient&)> send;
  std::vector<Record> records;
};

TEST_F(MessageRecords, EachSlotBuildsItsRecordsByteForByte) {
  const core::Vector3 p{1, 2, 3}, up{0, 0.5f, 0}, ones{1, 1, 1};
  const float pf[3] = {1, 2, 3}, rf[3] = {0, 0.5f, 0};
  // Six floats in one array: the first three come out as the position and the last three as the
  // direction in message 93.
  const float link[6] = {1, 2, 3, 0, 0, 1};
  const std::string pointUp = kZero + kHalf + kZero, pointOnes = kOne + kOne + kOne, pointZ = kZero + kZero + kOne;
  const SlotCase cases[] = {
      {"command", [](flow::LocalClient& c) { c.sendCommand(50); }, {{50, 16, ""}}},
      {"byte", [](flow::LocalClient& c) { c.sendByteCommand(37, 1); }, {{37, 28, "01" + dots(11)}}},
      {"item", [](flow::LocalClient& c) { c.sendItemCommand(49, 7); }, {{49, 28, "07000000" + dots(8)}}},
      {"unit", [](flow::LocalClient& c) { c.sendUnitCommand(119, -1); }, {{119, 28, "ffffffff" + dots(8)}}},
      {"pair",
       [](flow::LocalClient& c) { c.sendPairCommand(102, 3, 0x01020304); },
       {{102, 28, "0300000004030201" + dots(4)}}},
      {"value", [](flow::LocalClient& c) { c.sendValueCommand(104, 5, 6); }, {{104, 28, "0500000006000000" + dots(4)}}},
      {"triple",
       [](flow::LocalClient& c) { c.sendTripleCommand(69, 1, 2, 3); },
       {{69, 28, "010000000200000003000000"}}},
      {"trade",
       [](flow::LocalClient& c) { c.sendTradeCommand(107, 4, 5, 250); },
       {{107, 28, "0400000005000000fa000000"}}},
      {"reseed",
       [](flow::LocalClient& c) { c.sendReseedCommand(39, 2, 10, -2); },
       {{39, 28, "020000000a000000feffffff"}}},
      {"short", [](flow::LocalClient& c) { c.sendShortCommand(40, 0x0102); }, {{40, 28, "0201" + dots(10)}}},
      {"point",
       [&](flow::LocalClient& c) {
         // The first point goes to offset 28 and the second to 40, leaving the words at 20 and 24
         // unwritten.
         c.sendPointCommand(79, 5, p, {-1, 0, 0.5f});
       },
       {{79, 52, "05000000" + dots(8) + kPoint123 + kMinusOne + kZero + kHalf}}},
      {"two points",
       [&](flow::LocalClient& c) { c.sendTwoPointCommand(7, 2, pf, rf); },
       {{80, 52, "0700000002000000" + dots(4) + kPoint123 + pointUp}}},
      {"skill use",
       [&](flow::LocalClient& c) {
         // The target, 6, is the last argument but travels in the first message, at offset 36; the
         // second message carries the two vectors alone.
         c.sendSkillUse(1, 2, 3, 4, 5, p, {0, 0, 1}, 6);
       },
       {{86, 52, "010000000200000003000000040000000500000006000000" + dots(12)},
        {87, 52, kPoint123 + pointZ + dots(12)}}},
      {"item skill use",
       [&](flow::LocalClient& c) {
         // The third argument, 3, moves behind the others to offset 44, where the client's
         // processor reads the user of an item skill. The remaining numbers keep their order.
         c.sendItemSkillUse(1, 2, 3, 4, 5, 6, 7, p, {0, 0, 1}, 8);
       },
       {{88, 52, "0100000002000000040000000500000006000000070000000800000003000000" + dots(4)},
        {89, 52, kPoint123 + pointZ + dots(12)}}},
      {"bought effect",
       [&](flow::LocalClient& c) { c.sendEffectMessage(9, 100, -2, 18, 4, 1, 3, 7, 0, 5, 2, p); },
       {{71, 52, "0900000002000000" + kMinusTwo + "12000000" + kFour + "010000000300000007000000" + kZero},
        {72, 52, "090000000500000064000000" + kPoint123 + dots(12)}}},
      {"player unit",
       [&](flow::LocalClient& c) { c.sendUnitCreation(35, 136, 2, 0, 1, 1, p, 1, up, ones, 0x102); },
       {{90, 52,
         "2300000088000000000000000100000002000000"
         "010102" +
             dots(13)},
        {91, 52, kPoint123 + pointUp + pointOnes}}},
      {"room unit",
       [&](flow::LocalClient& c) { c.sendCreateRequest(39, 153, 0, 1, 1, link, 4, 5); },
       {{92, 52, "27000000990000000000000001000000010000000400000005000000" + dots(8)},
        {93, 52, kPoint123 + pointZ + dots(12)}}},
      {"placed unit",
       [&](flow::LocalClient& c) { c.sendCreateRequestAt(39, 153, 0, 1, 1, 0, p, 1, up, ones, 2, 0); },
       {{94, 52,
         "01000102"
         "2700000099000000000000000100000000000000" +
             dots(12)},
        {95, 52, kPoint123 + pointUp + pointOnes}}},
  };
  for (const SlotCase& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t before = client_.sequence();
    c.send(client_);
    const auto sent = queued();
    ASSERT_EQ(sent.size(), c.records.size());
    for (size_t i = 0; i < sent.size(); ++i) {
      const GameMessage& m = sent[i];
      EXPECT_EQ(m.type(), c.records[i].type);
      EXPECT_EQ(m.size(), c.records[i].size);
      EXPECT_EQ(m.bytes()[1], 0) << "sub-value";
      EXPECT_EQ(m.bytes()[3], 0) << "reserved";
      EXPECT_EQ(hexOf(m.bytes(), 4, 8), "03000000") << "the player's unit sends";
      EXPECT_EQ(hexOf(m.bytes(), 12, 16), "0000c03f") << "at game time 1.5";
      // The counter rises per record, not per call: a slot that sends two messages uses before + 1
      // and before + 2.
      EXPECT_EQ(m.sequence(), before + 1 + i);
      EXPECT_TRUE(payloadMatches(m, c.records[i].payload)) << hexOf(m.bytes(), 16, m.size());
    }
    // Empties the queue, so that the next case counts its own records alone. The records also go
    // back to their pools, which is why bytes that a slot doesn't write can hold older content and
    // are matched by dots.
    pump();
  }
}

TEST_F(MessageRecords, SequenceNumbersCountPerEndpoint) {
  // A player other than the usual 3 shows that the sender is looked up when a record is built.
  player_ = 12;
  client_.sendCommand(48);                  // 16 bytes
  client_.sendPairCommand(64, 1, 2);        // 28
  client_.sendCommand(38);                  // no answer
  client_.sendPointCommand(79, 1, {}, {});  // 52
  server_.processServerMessages();
  const auto answers = received();
  ASSERT_EQ(answers.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(answers[i].sequence(), i + 1) << "the server counts its own answers";
    EXPECT_EQ(answers[i].sender(), flow::kServerSender);
  }
  client_.processClientMessages();
  client_.sendCommand(48);
  ASSERT_EQ(queued().size(), 1u);
  // The four records before it had three different sizes and one got no answer, so a single
  // counter serves every size and doesn't depend on the server.
  EXPECT_EQ(queued()[0].sequence(), 5u) << "one higher than the 52-byte record before it";
  EXPECT_EQ(queued()[0].sender(), 12u);
  server_.processServerMessages();
  // The unanswered type 38 used up no server number: answers 1 to 3 went out before this one.
  EXPECT_EQ(received()[0].sequence(), 4u);
}

// The answer of each request type: none, or its type (65 as 64), size and
// how many payload words come back from the request.
TEST_F(MessageRecords, TheServerAnswersEveryTypeByItsShape) {
  // words counts four-byte words from offset 16 on, so 9 of them fill a 52-byte answer to its end.
  struct Shape {
    int size, words;
  };
  auto shapeOf = [](int t) -> Shape {
    auto in = [t](std::initializer_list<int> list) {
      for (int v : list) {
        if (v == t) return true;
      }
      return false;
    };
    // Size and word count are listed together because one doesn't give the other: a 28-byte answer
    // has room for three words but may bring back one or two.
    if (in({47, 48, 50, 51, 52, 62, 78, 120, 121, 122})) return {16, 0};
    if (in({37, 49, 53, 54, 55, 56, 57, 59, 60, 61, 63, 76, 77, 105, 118, 119})) return {28, 1};
    if (in({58, 64, 65, 66, 67, 68, 70, 81, 82, 83, 84, 85, 102, 103, 104, 108})) return {28, 2};
    if (in({39, 69, 106, 107})) return {28, 3};
    if ((t >= 71 && t <= 75) || t == 79 || t == 80 || (t >= 86 && t <= 101)) return {52, 9};
    return {0, 0};  // 38, 40..46, 109..117: no answer
  };
  uint8_t request[52];
  for (int type = 37; type <= 122; ++type) {
    SCOPED_TRACE(type);
    // The bytes run from 1 up to 51 x 3 + 1 = 154 without wrapping, so no two are equal and a copy
    // from a shifted offset would show.
    for (int i = 0; i < 52; ++i) request[i] = static_cast<uint8_t>(i * 3 + 1);
    GameMessage m(request);
    // The head goes over the pattern, so it must be written after the fill. The size is 52 for
    // every type, which gives even the largest shape enough to copy.
    m.writeHead(static_cast<uint8_t>(type), 9, 52);
    server_.postToServer(request);
    server_.processServerMessages();
    const Shape shape = shapeOf(type);
    const auto answers = received();
    if (shape.size == 0) {
      EXPECT_TRUE(answers.empty());
      continue;
    }
    ASSERT_EQ(answers.size(), 1u);
    const GameMessage& a = answers[0];
    EXPECT_EQ(a.type(), type == 65 ? 64 : type);
    EXPECT_EQ(a.subValue(), 9) << "copied from the request";
    EXPECT_EQ(a.size(), shape.size);
    EXPECT_EQ(a.bytes()[3], 0);
    EXPECT_EQ(a.sender(), flow::kServerSender);
    EXPECT_FLOAT_EQ(a.time(), 1.5f);
    // For a shape of three words this is 16 + 12 = 28; bytes of the answer past this point aren't
    // compared.
    const uint32_t end = 16 + 4 * static_cast<uint32_t>(shape.words);
    EXPECT_EQ(hexOf(a.bytes(), 16, end), hexOf(request, 16, end)) << "copied at the same offsets";
    // Takes the answer off the received list, so that the next type again finds exactly one or
    // none.
    client_.processClientMessages();
  }
  EXPECT_EQ(server_.queue().count, 0u);
}

// A request shorter than its answer's shape: the answer reads nothing past
// the request's own bytes.
TEST_F(MessageRecords, AShortRequestGivesAnAnswerWithoutItsMissingBytes) {
  // The request ends with its 16-byte head, but type 90 is answered with 52 bytes, so the 36 bytes
  // it lacks must come out as 72 zero digits.
  uint8_t request[16] = {};
  GameMessage(request).writeHead(90, 0, 16);
  server_.postToServer(request);
  // A complete request queued behind the short one shows that it is still found and answered in
  // full.
  uint8_t pair[28] = {};
  GameMessage(pair).writeHead(64, 0, 28);
  GameMessage(pair).setWord(16, 5);
  GameMessage(pair).setWord(20, 6);
  server_.postToServer(pair);
  server_.processServerMessages();
  const auto answers = received();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].size(), 52);
  EXPECT_EQ(hexOf(answers[0].bytes(), 16, 52), std::string(72, '0'));
  EXPECT_EQ(answers[1].word(16), 5u);
  EXPECT_EQ(answers[1].word(20), 6u);
  EXPECT_EQ(answers[1].word(28), 0u) << "a read past the record's size gives 0";
}

TEST_F(MessageRecords, AnEmptyQueueAnswersNothing) {
  // pump takes this one request through, so the pass after it finds an empty queue and the
  // server's counter stays at the 1 that the single answer used.
  client_.sendCommand(120);
  pump();
  server_.processServerMessages();
  EXPECT_EQ(client_.received().count, 0u);
  EXPECT_EQ(server_.sequence(), 1u);
}

TEST_F(MessageRecords, The33rdLiveRecordGrowsItsPoolAndEveryRecordGoesBack) {
  // No server pass runs during the loop, so each request stays queued and holds a record. The
  // 28-byte size uses pool 1, which grows in blocks of 32.
  for (int i = 0; i < 32; ++i) client_.sendPairCommand(104, i, 0);
  EXPECT_EQ(server_.pools().pool(1).blocks.count, 1u) << "32 queued records fill one block";
  client_.sendPairCommand(104, 32, 0);
  EXPECT_EQ(server_.pools().pool(1).blocks.count, 2u);
  // Two blocks give 64 records, and 33 of them are in the queue.
  EXPECT_EQ(server_.pools().pool(1).freeRecords.count, 31u);
  EXPECT_EQ(server_.pools().pool(0).blocks.count, 0u) << "the other sizes are untouched";
  // Each sent record went back at once: the client never held two.
  EXPECT_EQ(client_.pools().pool(1).blocks.count, 1u);
  EXPECT_EQ(client_.pools().pool(1).freeRecords.count, 32u);

  server_.processServerMessages();
  EXPECT_EQ(server_.queue().count, 0u);
  EXPECT_EQ(server_.pools().pool(1).freeRecords.count, 64u) << "queue copies and answers back in the server's pool";
  EXPECT_EQ(client_.received().count, 33u);
  // The client holds all 33 answers at once here, one more than the block that was enough for
  // sending.
  EXPECT_EQ(client_.pools().pool(1).blocks.count, 2u) << "the answers are copies in the client's own pool";
  client_.processClientMessages();
  EXPECT_EQ(client_.received().count, 0u);
  EXPECT_EQ(client_.pools().pool(1).freeRecords.count, 64u);

  // The frame's steady state allocates no further blocks.
  for (int frame = 0; frame < 5; ++frame) {
    // Each round needs 33 records again. If they weren't given back, the second round would need
    // 66 of the 64 and force a third block.
    for (int i = 0; i < 33; ++i) client_.sendPairCommand(104, i, 0);
    pump();
  }
  EXPECT_EQ(server_.pools().pool(1).blocks.count, 2u);
  EXPECT_EQ(client_.pools().pool(1).blocks.count, 2u);
}

TEST_F(MessageRecords, RecordsOfAnotherSizeAreRefusedAndLoggedOnce) {
  uint8_t bad[52] = {};
  // The sizes lie next to the valid 16 and 52, between valid ones, and at both ends of a byte. The
  // array holds 52 bytes, so 53 and 255 must be refused before anything is copied.
  for (uint8_t size : {0, 15, 17, 40, 53, 255}) {
    bad[0] = 104;
    bad[2] = size;
    server_.postToServer(bad);
    client_.receiveMessage(bad);
  }
  EXPECT_EQ(server_.queue().count, 0u);
  EXPECT_EQ(client_.received().count, 0u);
  const std::string log = logText();
  // Equal first and last positions mean a single line for this function, the one for size 0; the
  // five later sizes add none. Both searches also agree when nothing is found, so the npos checks
  // below are needed as well.
  EXPECT_EQ(log.find("postToServer: a message of type 104 with size 0 dropped"), log.rfind("postToServer")) << log;
  EXPECT_EQ(log.find("receiveMessage: a message of type 104 with size 0 dropped"), log.rfind("receiveMessage")) << log;
  EXPECT_NE(log.find("postToServer"), std::string::npos) << log;
  EXPECT_NE(log.find("receiveMessage"), std::string::npos) << log;
}

TEST_F(MessageRecords, GameResetLetsBothEndpointsGoWithTheirStorage) {
  client_.sendPairCommand(104, 1, 2);
  server_.processServerMessages();
  client_.sendPairCommand(104, 1, 2);
  // The client now holds an answer and the server a second request, so the endpoints are let go
  // while records are still in use.
  ASSERT_EQ(client_.received().count, 1u);
  client_.shutdownClient();
  EXPECT_EQ(flow::gLocalClient, nullptr);
  EXPECT_EQ(units::unitClientSlots(), nullptr) << "the unit table sends nothing more";
  EXPECT_EQ(client_.received().capacity, 0u);
  EXPECT_EQ(client_.pools().pool(1).blocks.count, 0u);
  flow::destroyLocalServer();  // not the one game start made: let go, not deleted
  EXPECT_EQ(flow::gLocalServer, nullptr);
  EXPECT_EQ(server_.queue().capacity, 0u);
  EXPECT_EQ(server_.pools().pool(1).blocks.count, 0u);

  flow::createLocalServer(0);
  flow::createLocalClient(false);
  ASSERT_NE(flow::gLocalServer, nullptr);
  ASSERT_NE(flow::gLocalClient, nullptr);
  EXPECT_EQ(flow::gLocalServer->mode, 0);
  // Making the client also puts it back as the one through which the unit table sends.
  EXPECT_EQ(units::unitClientSlots(), flow::gLocalClient);
  flow::gLocalClient->sendCommand(48);
  // The new client finds the new server by itself: nothing here connects the two.
  EXPECT_EQ(flow::gLocalServer->queue().count, 1u);
  EXPECT_EQ(flow::gLocalClient->sequence(), 1u) << "a new client counts from the start";
  // Ends both new endpoints, so that the call below starts with no client and the null check can
  // tell that none was made.
  flow::gLocalClient->shutdownClient();
  flow::destroyLocalServer();
  flow::createLocalClient(true);
  EXPECT_EQ(flow::gLocalClient, nullptr) << "a remote client is not made";
}

TEST_F(MessageRecords, WithoutAServerNothingIsQueued) {
  // Clearing the global is enough because the client looks the server up when it sends; server_
  // itself still exists, and its queue shows that nothing reached it.
  flow::gLocalServer = nullptr;
  client_.sendCommand(48);
  EXPECT_EQ(server_.queue().count, 0u);
  EXPECT_EQ(client_.sequence(), 1u) << "the record was still built";
}

}  // namespace
