// The main scene's life cycle, its settings and the request cycle with the
// scoring server.
#include "app/HelloWorld.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/base/FileUtils.h"
#include "engine/base/NotificationCenter.h"
#include "engine/base/UiThreadQueue.h"
#include "engine/scene/Director.h"
#include "net/JsonFunc_std.h"
#include "net/Protocol.h"
#include "ui/PublicFunc_ui.h"
#include "util/KK_CnEn.h"

namespace {

constexpr int kServerPort = 9975;
constexpr const char* kNotConnected = "不能连接算分服务器.||Not connect to Scoring server.||<其它>";
// An answer that has not come by then will not come: the connection is
// given up, so that the next request opens a fresh one instead of waiting
// behind a server that accepted and went silent.
constexpr float kAnswerTimeoutSeconds = 10;
constexpr const char* kAnswerTimer = "answer_timeout";

// Identifies the main scene a queued message was posted for. The receive
// thread must not touch the scene's reference count, so the queued task
// finds the running scene again on the UI thread and checks it is the same.
std::atomic<std::uint64_t> g_next_scene_id{1};
std::atomic<std::uint64_t> g_live_scene_id{0};

}  // namespace

HelloWorld* HelloWorld::createScene() {
    return engine::Node::create_initialised<HelloWorld>();
}

HelloWorld* HelloWorld::getInstance_zr() {
    return dynamic_cast<HelloWorld*>(engine::Director::instance().get_running_scene());
}

HelloWorld::~HelloWorld() {
    engine::NotificationCenter::instance().remove_all_observers(this);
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
    m_timeLastRefresh = BB_CTime::GetTime_current();
    return true;
}

void HelloWorld::on_enter() {
    engine::Scene::on_enter();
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
    const int code = m_setting.get_iLanguageCode_();
    if (code == 0 || code == 1) return code;
    const int system =
        engine::FileUtils::system_language() == engine::Language::Chinese ? 0 : 1;
    m_setting.set_iLanguageCode_(system);
    return system;
}

std::string HelloWorld::getTextVersion() {
    return CommMsg_kk(0).getVertion_VarnolServer();
}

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
    DestroyConnetServer();
    if (m_socket.is_open()) return true;
    if (m_socket.connectServer1(m_setting.get_strServerIP(), kServerPort)) {
        _addNotificationCenter();
        return true;
    }
    ShowToast_wy_language(kNotConnected);
    return false;
}

void HelloWorld::DestroyConnetServer() {
    unschedule(kAnswerTimer);
    m_pending.clear();
    if (!m_socket.is_open()) return;
    std::this_thread::sleep_for(std::chrono::microseconds(1));
    _removeNotificationCenter();
    m_socket.closeSocket_wy();
}

bool HelloWorld::SendMessage_toServer(CommMsg_kk* msg) {
    if (msg == nullptr) return false;
    if (!m_socket.is_open() && !Connect_to_wyServer()) return false;
    if (!m_socket.send_wy(msg)) {
        // The players are told, and the caller keeps what they entered: a
        // request that never left must not look as if it had been sent.
        DestroyConnetServer();
        ShowToast_wy_language(kNotConnected);
        return false;
    }
    note_request_sent(msg->Get_yaMsgID(), JsonFunc_std::GetValue_int(msg, key::kBoardNum));
    return true;
}

void HelloWorld::note_request_sent(int id, int board) {
    m_pending[m_socket.current_connection_tag()].push_back(PendingRequest{id, board});
    // The deadline runs from the latest request: each answer is owed
    // within the timeout of the request before it.
    schedule_once(
        [this](float) {
            std::fprintf(stderr, "table-terminal: no answer from the scoring server within %g s\n",
                         static_cast<double>(kAnswerTimeoutSeconds));
            DestroyConnetServer();
        },
        kAnswerTimeoutSeconds, kAnswerTimer);
}

int HelloWorld::pending_answers() const {
    auto it = m_pending.find(m_socket.current_connection_tag());
    return it == m_pending.end() ? 0 : static_cast<int>(it->second.size());
}

void HelloWorld::_addNotificationCenter() {
    g_live_scene_id.store(m_instance_id);
    engine::NotificationCenter::instance().add_observer(
        this, Socket_wy::kNotificationName,
        [this](void* object) { onReceiveEvent(static_cast<CommMsg_kk*>(object)); });
}

void HelloWorld::_removeNotificationCenter() {
    engine::NotificationCenter::instance().remove_all_observers(this);
}

void HelloWorld::onReceiveEvent(CommMsg_kk* msg) {
    const std::uint64_t id = m_instance_id;
    engine::UiThreadQueue::instance().post([msg, id] {
        HelloWorld* scene = getInstance_zr();
        if (scene == nullptr || g_live_scene_id.load() != id || scene->m_instance_id != id) {
            delete msg;
            return;
        }
        scene->onReceiveEvent_onUIThread(msg);
    });
}

void HelloWorld::onReceiveEvent_onUIThread(CommMsg_kk* posted) {
    if (posted == nullptr) return;
    if (m_socket.is_stale(posted)) {
        delete posted;
        return;
    }
    CommMsg_kk msg(0);
    msg.Copy_from(posted);
    msg.set_connection_tag(posted->connection_tag());
    delete posted;

    const int id = msg.Get_yaMsgID();
    const bool current =
        m_socket.is_open() && msg.connection_tag() == m_socket.current_connection_tag();
    if (id == msg::kConnectionEnded) {
        if (current) DestroyConnetServer();
        return;
    }
    // An answer on a connection that was closed since (the app went to the
    // background, the answer deadline passed), or one that nothing asked
    // for, is not applied to what the players see now.
    auto it = m_pending.find(msg.connection_tag());
    if (!current || it == m_pending.end() || it->second.empty()) return;
    const PendingRequest asked = it->second.front();
    it->second.erase(it->second.begin());
    dispatch_answer(&msg, asked.id, asked.board);
}

void HelloWorld::dispatch_answer(CommMsg_kk* msg, int requestId, int board) {
    m_answering = PendingRequest{requestId, board};
    inMsg_from_wyServer(msg);
    m_answering = PendingRequest{};
}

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
        case msg::kNotes:
            ShowToast_wy(JsonFunc_std::GetValue_str(msg, CommMsg_base::jsonkey_NotesText));
            break;
        default:
            break;
    }
    // One connection per exchange: it closes once every request sent on it
    // has had its answer.
    if (pending_answers() == 0) DestroyConnetServer();
}

// --- requests ---------------------------------------------------------------

bool HelloWorld::SendMsg_RecorderSetting(const std::string& serverAddress,
                                         const std::string& joinCode, int recorderNum) {
    // The join goes to the new address: a connection still open to the old
    // one is closed first.
    DestroyConnetServer();
    m_setting.set_strServerIP(serverAddress);
    CommMsg_kk msg(msg::kRecorderSetting);
    BuildCommMsg_recorderBaseData(&msg, joinCode, recorderNum);
    return SendMessage_toServer(&msg);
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
    if (!m_socket.is_open() && !Connect_to_wyServer()) return false;
    CommMsg_kk msg(msg::kBid);
    BuildCommMsg_recorderBaseData(&msg, "", 0);
    JsonFunc_std::Add_int_(&msg, key::kBoardNum, boardNum);
    JsonFunc_std::Add_int_(&msg, key::kBid, static_cast<unsigned char>(bid));
    JsonFunc_std::Add_bool_byINT(&msg, key::kOwnAlert, alert);
    JsonFunc_std::Add_str_(&msg, key::kBidding, bidsBefore);
    return SendMessage_toServer(&msg);
}

void HelloWorld::OnBtn_BoardNum_newfunc(int boardNum) {
    CommMsg_kk msg(msg::kBoardDetail);
    BuildCommMsg_recorderBaseData(&msg, "", 0);
    JsonFunc_std::Add_int_(&msg, key::kBoardNum, boardNum);
    SendMessage_toServer(&msg);
}
