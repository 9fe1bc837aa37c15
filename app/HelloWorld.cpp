// The main scene's life cycle, its settings and the request cycle with the
// scoring server.
#include "app/HelloWorld.h"

#include <atomic>

#include "engine/base/FileUtils.h"
#include "engine/base/NotificationCenter.h"
#include "engine/base/UiThreadQueue.h"
#include "engine/scene/Director.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "panels/Input_Tray2024_Ctrl.h"
#include "ui/PublicFunc_ui.h"
#include "util/KK_CnEn.h"

namespace {

constexpr int kServerPort = 9975;
constexpr const char* kNotConnected = "不能连接算分服务器.||Not connect to Scoring server.||<其它>";

// Identifies the main scene a queued message was posted for. The receive
// thread must not touch the scene's reference count, so the queued task
// finds the running scene again on the UI thread and checks it is the same.
std::atomic<std::uint64_t> g_next_scene_id{1};
// Starts at 0, which no scene carries, as ids are handed out from 1.
std::atomic<std::uint64_t> g_live_scene_id{0};

}  // namespace

HelloWorld* HelloWorld::createScene() {
    return engine::Node::create_initialised<HelloWorld>();
}

// Null when no scene runs or the running one is of another type, such as the gallery, so callers
// must test the result.
HelloWorld* HelloWorld::getInstance_zr() {
    return dynamic_cast<HelloWorld*>(engine::Director::instance().get_running_scene());
}

HelloWorld::~HelloWorld() {
    // The observer's callback holds a bare `this` and must be gone before the object is.
    engine::NotificationCenter::instance().remove_all_observers(this);
    // Cleared only if it still points here: a newer main scene may have registered itself in its
    // init() before this one is destroyed.
    if (MainScene_host::get() == this) MainScene_host::set(nullptr);
}

bool HelloWorld::init() {
    if (!engine::Scene::init()) return false;
    m_instance_id = g_next_scene_id.fetch_add(1);
    g_live_scene_id.store(m_instance_id);
    m_setting.File_SaveLoad_Setting_Recorder_zr(false);
    MainScene_host::set(this);

    getLayer_HelloWorldBack();
    getBtn_setting_2024();
    getButton_Refresh_();

    engine::Label* title = getLabel_Title_main_();
    title->set_anchor_point(engine::Point(0.5f, 0.5f));
    engine::Label* sub = getLabel_Title_sub_();
    sub->set_string("V " + getTextVersion());
    engine::Label* home = getLabel_TeamName_home();
    engine::Label* away = getLabel_TeamName_away();
    home->set_string("");
    away->set_string("");
    home->set_text_color(engine::Color4B(232, 232, 0, 255));
    away->set_text_color(engine::Color4B(232, 232, 0, 255));
    layout_main_screen();
    UpdateText_ctrl();

    schedule([this](float dt) { mySchedule_ClearInfo_main(dt); }, 10.0f, "ClearInfo_main");
    engine::Director::instance().prefetch_pictures_after_frame(
        Input_Tray2024_Ctrl::first_opening_pictures());
    m_timeLastRefresh = BB_CTime::GetTime_current();
    return true;
}

void HelloWorld::on_enter() {
    engine::Scene::on_enter();
    // Registered again, although init() did so, because another main scene created in between
    // would have taken the place.
    MainScene_host::set(this);
}

void HelloWorld::on_exit() {
    // Leaving the director for good (a test, the end of the program): close
    // the connection, so that nothing posts for a scene that is gone.
    DestroyConnetServer();
    engine::Scene::on_exit();
}

void HelloWorld::on_view_resized() {
    layout_main_screen();
}

void HelloWorld::on_enter_background() {
    DestroyConnetServer();
}

// --- settings ---------------------------------------------------------------

int HelloWorld::getLanguageCode_zr() {
    // 0 is Chinese and 1 the other language. Any other stored value counts as not chosen: the
    // system language then decides and is put into m_setting, though nothing is written to a file
    // here.
    const int code = m_setting.get_iLanguageCode_();
    if (code == 0 || code == 1) return code;
    const int system = engine::FileUtils::system_language() == engine::Language::Chinese ? 0 : 1;
    m_setting.set_iLanguageCode_(system);
    return system;
}

std::string HelloWorld::getTextVersion() {
    return CommMsg_kk(0).getVertion_VarnolServer();
}

// Adds the fields that the requests below have in common. An empty join code or a recorder number
// of 0 means the value in m_setting; only the join request passes its own, since the new values
// are not the terminal's yet. Passing "" or 0 can therefore not send an empty code or a zero on
// purpose.
void HelloWorld::BuildCommMsg_recorderBaseData(CommMsg_kk* msg, std::string joinCode,
                                               int recorderNum) {
    if (msg == nullptr) return;
    if (joinCode.empty()) joinCode = m_setting.get_strPassword_jion();
    if (recorderNum == 0) recorderNum = m_setting.get_iRecorderNum();
    JsonFunc_std::Add_str_(msg, key::kVersion, getTextVersion());
    JsonFunc_std::Add_int_(msg, key::kRecorderNum, recorderNum);
    JsonFunc_std::Add_str_(msg, key::kJoinCode, joinCode);
    JsonFunc_std::Add_int_(msg, key::kLanguage, getLanguageCode_zr());
}

// --- the request cycle ------------------------------------------------------

bool HelloWorld::Connect_to_wyServer() {
    return m_requests.connect(m_setting.get_strServerIP(), kServerPort);
}

void HelloWorld::DestroyConnetServer() {
    m_requests.close();
}

bool HelloWorld::SendMessage_toServer(CommMsg_kk* msg) {
    // Goes to the stored address. The join request bypasses this method, because its address is
    // not stored until the server accepts it.
    return m_requests.send(msg, m_setting.get_strServerIP(), kServerPort);
}

void HelloWorld::connection_failed() {
    ShowToast_wy_language(kNotConnected);
}

void HelloWorld::listen(bool on) {
    if (on) {
        _addNotificationCenter();
    } else {
        _removeNotificationCenter();
    }
}

void HelloWorld::_addNotificationCenter() {
    // Makes this the live scene again, so that the answers it now hears pass the id check in
    // onReceiveEvent.
    g_live_scene_id.store(m_instance_id);
    engine::NotificationCenter::instance().add_observer(
        this, Socket_wy::kNotificationName,
        [this](void* object) { onReceiveEvent(static_cast<CommMsg_kk*>(object)); });
}

void HelloWorld::_removeNotificationCenter() {
    // Drops every observer registered for this scene, not just the socket's; one added for another
    // purpose would go too.
    engine::NotificationCenter::instance().remove_all_observers(this);
}

// Takes over `msg`: the queued task either deletes it or passes it on to the scene. The task
// captures the id by value and not `this`, so it can run after the scene is gone.
void HelloWorld::onReceiveEvent(CommMsg_kk* msg) {
    const std::uint64_t id = m_instance_id;
    engine::UiThreadQueue::instance().post([msg, id] {
        HelloWorld* scene = getInstance_zr();
        // Both ids must match. If scene 1 posted a message and scene 2 has been created since, the
        // live id is 2 and the message is deleted, whichever of the two is running.
        if (scene == nullptr || g_live_scene_id.load() != id || scene->m_instance_id != id) {
            delete msg;
            return;
        }
        scene->onReceiveEvent_onUIThread(msg);
    });
}

void HelloWorld::onReceiveEvent_onUIThread(CommMsg_kk* posted) {
    // Ownership goes along with the pointer: neither this method nor the queued task deletes the
    // message afterwards.
    m_requests.receive(posted);
}

void HelloWorld::apply_answer(CommMsg_kk* msg, const RequestCycle::Request& request) {
    dispatch_answer(msg, request.id, request.board);
}

// m_answering names the request being answered only while the handler runs, and is set back to a
// default Request afterwards. A handler that needs the id or board later must copy them. The
// message is not deleted here.
void HelloWorld::dispatch_answer(CommMsg_kk* msg, int requestId, int board) {
    m_answering = RequestCycle::Request{requestId, board};
    inMsg_from_wyServer(msg);
    m_answering = RequestCycle::Request{};
}

// Chooses the handler by message id alone; which request the answer belongs to is in m_answering.
void HelloWorld::inMsg_from_wyServer(CommMsg_kk* msg) {
    switch (msg->Get_yaMsgID()) {
        case msg::kRecorderSetting:
            inMsg_RecorderSetting(msg);
            break;
        case msg::kMovementSheet:
            inMsg_getMovementSheet(msg);
            break;
        case msg::kBoardList:
            inMsg_Recorder_getBoardNumList(msg);
            break;
        case msg::kHistoryCheck:
            inMsg_Recorder_HistoryList_check_and_Sure(msg);
            break;
        case msg::kLineUpForm:
            inMsg_Recorder_Fill_Line_Up_get(msg);
            break;
        case msg::kBoardDetail:
            inMsg_Recorder_getDetail_OneHistory(msg);
            break;
        case msg::kBid:
            inMsg_Recorder_Bid(msg);
            break;
        case msg::kPartnerAlert:
            inMsg_Recorder_Alert_PDbid(msg);
            break;
        case msg::kBidListWithTimes:
            inMsg_Recorder_getBidList_withUseTime(msg);
            break;
        case msg::kHandRecord:
            inMsg_HandRecord(msg);
            break;
        case msg::kNotes:
            // The server's text is shown as it came, through ShowToast_wy, and not as a "||"
            // string with one part per language.
            ShowToast_wy(JsonFunc_std::GetValue_str(msg, CommMsg_base::jsonkey_NotesText));
            break;
        // An id without a handler is ignored, so an unknown message changes nothing on the screen.
        default:
            break;
    }
    // The connection closes once nothing sent on it is awaited any more:
    // the cycle decides that after the handler, which may have sent again.
}

// --- requests ---------------------------------------------------------------

bool HelloWorld::SendMsg_RecorderSetting(const std::string& serverAddress,
                                         const std::string& joinCode, int recorderNum) {
    // The join goes to the new address: a connection still open to the old
    // one is closed first. The address is taken only with the server's
    // acceptance, so that a join that fails, or that the players give up,
    // leaves every later request going where it went.
    DestroyConnetServer();
    CommMsg_kk msg(msg::kRecorderSetting);
    // The new code and number are passed in, as m_setting still holds the old ones. The dialog
    // refuses an empty code and 0, so its joins do not fall back to the stored values.
    BuildCommMsg_recorderBaseData(&msg, joinCode, recorderNum);
    // `msg` lives on the stack, here and in the requests below, so send() must be done with the
    // pointer when it returns.
    if (!m_requests.send(&msg, serverAddress, kServerPort)) return false;
    // Remembered only once the request is out; after a failed send the former value stays.
    m_strJoinAddress = serverAddress;
    return true;
}

bool HelloWorld::SendMsg_MovementSheet(int round) {
    CommMsg_kk msg(msg::kMovementSheet);
    BuildCommMsg_recorderBaseData(&msg, "", 0);
    JsonFunc_std::Add_int_(&msg, key::kRound, round);
    return SendMessage_toServer(&msg);
}

bool HelloWorld::Send_getBoardNumList(bool clearInput, bool cancelTimeout) {
    CommMsg_kk msg(msg::kBoardList);
    BuildCommMsg_recorderBaseData(&msg, "", 0);
    JsonFunc_std::Add_bool_byINT(&msg, key::kForClearInput, clearInput);
    JsonFunc_std::Add_bool_byINT(&msg, key::kCancelTimeout, cancelTimeout);
    return SendMessage_toServer(&msg);
}

bool HelloWorld::Send_HistoryList_Sure() {
    CommMsg_kk msg(msg::kHistoryCheck);
    BuildCommMsg_recorderBaseData(&msg, "", 0);
    return SendMessage_toServer(&msg);
}

bool HelloWorld::Send_Bid(int boardNum, char bid, bool alert, std::string bidsBefore) {
    // With no open connection, one is opened before the message is built, and Next::Send is passed
    // because the bid follows on it at once. If that fails, false is returned and no bid is sent.
    if (!m_socket.is_open() &&
        !m_requests.connect(m_setting.get_strServerIP(), kServerPort, RequestCycle::Next::Send))
        return false;
    CommMsg_kk msg(msg::kBid);
    BuildCommMsg_recorderBaseData(&msg, "", 0);
    JsonFunc_std::Add_int_(&msg, key::kBoardNum, boardNum);
    // Through unsigned char, so that a code above 127 stays positive where char is signed: 0x90 is
    // sent as 144 and not as -112.
    JsonFunc_std::Add_int_(&msg, key::kBid, static_cast<unsigned char>(bid));
    JsonFunc_std::Add_bool_byINT(&msg, key::kOwnAlert, alert);
    JsonFunc_std::Add_str_(&msg, key::kBidding, bidsBefore);
    return SendMessage_toServer(&msg);
}

bool HelloWorld::Send_getHandRecord(int boardNum) {
    // With hand records off, nothing is sent and no connection is opened; the caller gets the same
    // false as for a failed send.
    if (!m_bHandRecords) return false;
    CommMsg_kk msg(msg::kHandRecord);
    BuildCommMsg_recorderBaseData(&msg, "", 0);
    JsonFunc_std::Add_int_(&msg, key::kBoardNum, boardNum);
    return SendMessage_toServer(&msg);
}

// The result of the send is dropped, so a caller cannot tell whether it worked. An answer with the
// id kBoardDetail reaches inMsg_Recorder_getDetail_OneHistory through the switch above.
void HelloWorld::OnBtn_BoardNum_newfunc(int boardNum) {
    CommMsg_kk msg(msg::kBoardDetail);
    BuildCommMsg_recorderBaseData(&msg, "", 0);
    JsonFunc_std::Add_int_(&msg, key::kBoardNum, boardNum);
    SendMessage_toServer(&msg);
}
