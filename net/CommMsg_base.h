#pragma once

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One message between terminal and scoring server: a JSON object with
// numbered keys (the message is the object itself) plus an owned binary tail.
class CommMsg_base : public Json::Value {
public:
    static const std::string jsonkey_MessageID;  // "pub_MsgID"
    static const std::string jsonkey_NotesText;  // "pub_Notes"

    explicit CommMsg_base(int id);
    CommMsg_base(const CommMsg_base& other);
    CommMsg_base& operator=(const CommMsg_base& other);
    // A move takes the members and the tail as they are; the server hands
    // each answer on several times before it is sent, and a copy of a board
    // list costs as much as building it. The source is left without members.
    CommMsg_base(CommMsg_base&& other) noexcept;
    CommMsg_base& operator=(CommMsg_base&& other) noexcept;
    virtual ~CommMsg_base();

    // Drops the tail and every member; writes "pub_MsgID" unless id is 0.
    void Init_CommMsg(int id);
    int Get_yaMsgID() const;
    void push_BinaryData(const char* data, int len);

    // The text that goes on the wire (jsoncpp's styled form).
    virtual std::string to_SendString();
    // Replaces every member with those parsed from `text`. A text that does
    // not parse, or is not an object, leaves the message without members.
    virtual void push_SendString(std::string text);
    // The same for `length` bytes at `text`, parsed where they lie (a
    // received packet hands its bytes over this way, without a copy).
    void push_SendText(const char* text, std::size_t length);

    void Copy_from(CommMsg_base* other);

    // Members already written as compact JSON text, beside the tree: a long
    // list built as a tree of values cost the scoring server more than the
    // rest of its request. SendRcvBinary_onePacket_wy::frame_compact sends
    // them in their place among the members, to_SendString() after
    // settle_written(). A written member stands for any member of the same
    // name in the tree; readers of the tree (GetValue_* and the like) see it
    // only once settled.
    using WrittenMembers = std::vector<std::pair<std::string, std::string>>;
    void put_written(int key, std::string compact_json);
    const WrittenMembers& written() const { return m_written; }
    // Parses every written member into the tree, replacing a member of the
    // same name there.
    void settle_written();

    // Which connection a received message came from; 0 for messages that
    // were not received. Not part of the wire format: it lets the receiver
    // drop what a connection that was already replaced still delivers.
    std::int64_t connection_tag() const { return m_iConnectionTag; }
    void set_connection_tag(std::int64_t tag) { m_iConnectionTag = tag; }

    char* m_pBinary = nullptr;
    int m_iBinaryLen = 0;

private:
    void free_tail();
    std::int64_t m_iConnectionTag = 0;
    WrittenMembers m_written;
};
