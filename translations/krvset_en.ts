<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Backup</name>
    <message>
        <source>未连接控制器</source>
        <translation>Not connected to a controller</translation>
    </message>
    <message>
        <source>与控制器的连接中断</source>
        <translation>The connection to the controller was lost</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>读取中</source>
        <translation>Reading</translation>
    </message>
    <message>
        <source>写入中</source>
        <translation>Writing</translation>
    </message>
    <message>
        <source>控制器已上锁(存取等级 %1):请先解锁</source>
        <translation>The controller is locked (access level %1): unlock it first</translation>
    </message>
    <message>
        <source>控制器没有回应,无法读完所有参数</source>
        <translation>The controller did not answer: not every setting could be read</translation>
    </message>
    <message>
        <source>控制器没有回应 %1(寄存器 %2)的写入</source>
        <translation>The controller did not answer the write of %1 (register %2)</translation>
    </message>
    <message>
        <source>已读取 %1 个参数和 %2 个程序字(%3 通道,版本 %4)</source>
        <translation>Read %1 settings and %2 pattern words (%3 channels, firmware %4)</translation>
    </message>
    <message>
        <source>文件与控制器相同</source>
        <translation>The file and the controller hold the same settings</translation>
    </message>
    <message>
        <source>已读取 %1 个参数和 %2 个程序字(%3 通道,版本 %4);温度单位未读取(只在存取等级 0 读取)</source>
        <translation>Read %1 settings and %2 pattern words (%3 channels, firmware %4); the temperature unit was not read (it is read at access level 0 only)</translation>
    </message>
    <message>
        <source>文件的设定与控制器相同,但控制器有文件没有的设定,未比较</source>
        <translation>The settings of the file are the same on the controller, but the controller holds settings the file lacks, which were not compared</translation>
    </message>
    <message>
        <source>文件与控制器有 %1 处不同</source>
        <translation>%1 differences between the file and the controller</translation>
    </message>
    <message>
        <source>%1:文件 %2,控制器 %3</source>
        <translation>%1: file %2, controller %3</translation>
    </message>
    <message>
        <source>未写入任何值。</source>
        <translation>Nothing was written.</translation>
    </message>
    <message>
        <source>还原已取消,未写入任何值</source>
        <translation>Restore cancelled: nothing was written</translation>
    </message>
    <message>
        <source>未还原 %1:控制器没有此通道或警报</source>
        <translation>Not restored: %1: the controller has no such channel or alarm</translation>
    </message>
    <message>
        <source>被拒绝 %1(寄存器 %2,异常码 %3)</source>
        <translation>Refused: %1 (register %2, exception %3)</translation>
    </message>
    <message>
        <source>未验证 %1(寄存器 %2):写入 %3,读回 %4</source>
        <translation>Not verified: %1 (register %2): wrote %3, reads %4</translation>
    </message>
    <message>
        <source>未写入 %1(寄存器 %2)</source>
        <translation>Not written: %1 (register %2)</translation>
    </message>
    <message>
        <source>可能已写入 %1(寄存器 %2):控制器没有回应这次写入</source>
        <translation>Perhaps written: %1 (register %2): the controller did not answer the write</translation>
    </message>
    <message>
        <source>还原完成:写入 %1 个值,全部验证无误</source>
        <translation>Restore complete: %1 values written, everything verified</translation>
    </message>
    <message>
        <source>还原未完成:写入 %1 个值;%2 个被拒绝,%3 个未验证,%4 个无处还原</source>
        <translation>Restore incomplete: %1 values written; %2 refused, %3 not verified, %4 with no place on this controller</translation>
    </message>
    <message>
        <source>还原中断:%1;已写入 %2 个值</source>
        <translation>Restore broken off: %1; %2 values were written</translation>
    </message>
    <message>
        <source>文件过大(%1 字节),不是控制器文件</source>
        <translation>The file is too big (%1 bytes) to be a controller file</translation>
    </message>
    <message>
        <source>文件不是有效的 JSON:%1(位置 %2)</source>
        <translation>The file is not valid JSON: %1 (at byte %2)</translation>
    </message>
    <message>
        <source>这不是 krvset 控制器文件</source>
        <translation>This is not a krvset controller file</translation>
    </message>
    <message>
        <source>文件的格式版本无效</source>
        <translation>The file has no valid format version</translation>
    </message>
    <message>
        <source>文件格式版本 %1 比本程序能读的版本 %2 新</source>
        <translation>The file is of format version %1; this krvset reads version %2</translation>
    </message>
    <message>
        <source>文件的 %1 字段无效</source>
        <translation>The file&apos;s %1 field is not valid</translation>
    </message>
    <message>
        <source>参数第 %1 项:%2</source>
        <translation>Parameter entry %1: %2</translation>
    </message>
    <message>
        <source>不是对象</source>
        <translation>not an object</translation>
    </message>
    <message>
        <source>未知的参数 %1</source>
        <translation>unknown parameter %1</translation>
    </message>
    <message>
        <source>%1 的通道或警报不在 %2 通道的控制器中</source>
        <translation>%1: no such channel or alarm on a %2-channel controller</translation>
    </message>
    <message>
        <source>%1 应读 %2、写 %3</source>
        <translation>%1 is read at %2 and written at %3</translation>
    </message>
    <message>
        <source>%1 的数值字无效</source>
        <translation>%1 has no valid word</translation>
    </message>
    <message>
        <source>%1 的数值与数值字(%2)不符</source>
        <translation>the value of %1 does not match its word (%2)</translation>
    </message>
    <message>
        <source>%1 重复</source>
        <translation>%1 given twice</translation>
    </message>
    <message>
        <source>程序样式必须是 152 个 0 至 65535 的字</source>
        <translation>The patterns must be 152 words from 0 to 65535</translation>
    </message>
    <message>
        <source>校正值项无效</source>
        <translation>A calibration entry is not valid</translation>
    </message>
    <message>
        <source>无法读取 %1:%2</source>
        <translation>Cannot read %1: %2</translation>
    </message>
    <message>
        <source>无法保存 %1:%2</source>
        <translation>Cannot save %1: %2</translation>
    </message>
    <message>
        <source>样式 %1 最后步骤</source>
        <translation>pattern %1 last step</translation>
    </message>
    <message>
        <source>样式 %1 执行次数</source>
        <translation>pattern %1 execution count</translation>
    </message>
    <message>
        <source>样式 %1 连结</source>
        <translation>pattern %1 link</translation>
    </message>
    <message>
        <source>样式 %1 步骤 %2 设定值</source>
        <translation>pattern %1 step %2 set value</translation>
    </message>
    <message>
        <source>样式 %1 步骤 %2 时间</source>
        <translation>pattern %1 step %2 time</translation>
    </message>
    <message>
        <source>通道对应 %1 无效:%2</source>
        <translation>Channel map %1 is not valid: %2</translation>
    </message>
    <message>
        <source>应为 文件通道=通道,如 1=1-4</source>
        <translation>it should be FILE=CHANNELS, such as 1=1-4</translation>
    </message>
    <message>
        <source>通道须为 1 至 8</source>
        <translation>channels are 1 to 8</translation>
    </message>
    <message>
        <source>通道 %1 对应了两次</source>
        <translation>channel %1 is given twice</translation>
    </message>
    <message>
        <source>文件没有通道 %1(文件有 %2 个通道)</source>
        <translation>the file has no channel %1 (it has %2 channels)</translation>
    </message>
    <message>
        <source>控制器没有通道 %1(控制器有 %2 个通道)</source>
        <translation>the controller has no channel %1 (it has %2 channels)</translation>
    </message>
    <message>
        <source>,通道 %1</source>
        <translation>, channel %1</translation>
    </message>
    <message>
        <source>,警报 %1</source>
        <translation>, alarm %1</translation>
    </message>
    <message>
        <source>未读到</source>
        <translation>not read</translation>
    </message>
    <message>
        <source>无此项</source>
        <translation>no such place</translation>
    </message>
    <message>
        <source>版本不同:文件 %1,控制器 %2</source>
        <translation>Another firmware: the file is of %1, the controller has %2</translation>
    </message>
    <message>
        <source>通道数不同:文件 %1 通道,控制器 %2 通道</source>
        <translation>Another layout: the file has %1 channels, the controller %2</translation>
    </message>
    <message>
        <source>文件的通道 %1 不会被还原</source>
        <translation>Channel %1 of the file is not restored</translation>
    </message>
    <message>
        <source>此控制器没有第二警报,文件的第二警报不会被还原</source>
        <translation>This controller has no second alarms: the file&apos;s second alarms are not restored</translation>
    </message>
    <message>
        <source>文件的通道 %1 未比较</source>
        <translation>Channel %1 of the file was not compared</translation>
    </message>
    <message>
        <source>未比较:控制器的通道 %1(没有文件的通道对应)</source>
        <translation>Not compared: channel %1 of the controller (no channel of the file goes there)</translation>
    </message>
    <message>
        <source>未比较:控制器的第二警报(文件没有第二警报)</source>
        <translation>Not compared: the controller&apos;s second alarms (the file has none)</translation>
    </message>
    <message>
        <source>未比较:控制器的 %1(文件中没有)</source>
        <translation>Not compared: %1 of the controller (not in the file)</translation>
    </message>
    <message>
        <source>文件没有温度单位(存取等级 0 以外的备份不含此项):温度按数值比较和还原,控制器使用%1</source>
        <translation>The file has no temperature unit (a backup above access level 0 leaves it out): its temperatures are compared and restored as the numbers they are, and the controller is in %1</translation>
    </message>
    <message>
        <source>文件没有温度单位(存取等级 0 以外的备份不含此项),控制器的温度单位也未读取:温度按数值比较和还原</source>
        <translation>The file has no temperature unit (a backup above access level 0 leaves it out), and the controller&apos;s was not read either: temperatures are compared and restored as the numbers they are</translation>
    </message>
    <message>
        <source>摄氏</source>
        <translation>Celsius</translation>
    </message>
    <message>
        <source>华氏</source>
        <translation>Fahrenheit</translation>
    </message>
    <message>
        <source>备份/还原</source>
        <translation>Backup/Restore</translation>
    </message>
    <message>
        <source>备份</source>
        <translation>Back up</translation>
    </message>
    <message>
        <source>还原</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>比较</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>包含校正值(仅供参考,不会还原)</source>
        <translation>Include the calibration values (for reference, never restored)</translation>
    </message>
    <message>
        <source>通道对应:</source>
        <translation>Channel map:</translation>
    </message>
    <message>
        <source>空白 = 同号通道;如 1=1-4</source>
        <translation>empty = each channel onto itself; e.g. 1=1-4</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>寄存器</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>控制器</source>
        <translation>Controller</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>控制器文件 (*.json)</source>
        <translation>Controller files (*.json)</translation>
    </message>
    <message>
        <source>文件与控制器不符</source>
        <translation>The file does not match the controller</translation>
    </message>
    <message>
        <source>%1

仍要还原吗?</source>
        <translation>%1

Restore anyway?</translation>
    </message>
    <message>
        <source>请先连接控制器</source>
        <translation>Connect to a controller first</translation>
    </message>
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>已保存到 %1</source>
        <translation>Saved to %1</translation>
    </message>
    <message>
        <source>工作仍在进行。
确定:停止工作并关闭窗口;取消:工作继续,窗口保持打开。</source>
        <translation>A job is still running.
OK: stop it and close the window; Cancel: it goes on and the window stays open.</translation>
    </message>
    <message>
        <source>线路上来了 %1 个回复,没有一个是所请求的回答;最后一个:%2</source>
        <translation>%1 replies came, none of them the answer to the request; the last: %2</translation>
    </message>
    <message>
        <source>控制器有回应,但没有给出:%1</source>
        <translation>The controller answers but did not give: %1</translation>
    </message>
    <message>
        <source>未读到 %1(寄存器 %2,控制器以异常码 %3 拒绝读取)</source>
        <translation>Not read: %1 (register %2, the controller refused the read with exception %3)</translation>
    </message>
    <message>
        <source>未读到 %1(寄存器 %2)</source>
        <translation>Not read: %1 (register %2)</translation>
    </message>
    <message>
        <source>各样式最后步骤</source>
        <translation>last step of every pattern</translation>
    </message>
    <message>
        <source>各样式执行次数</source>
        <translation>execution count of every pattern</translation>
    </message>
    <message>
        <source>各样式连结</source>
        <translation>link of every pattern</translation>
    </message>
    <message>
        <source>样式 %1 各步骤设定值</source>
        <translation>pattern %1 set values</translation>
    </message>
    <message>
        <source>样式 %1 各步骤时间</source>
        <translation>pattern %1 times</translation>
    </message>
    <message>
        <source>校正值</source>
        <translation>calibration value</translation>
    </message>
</context>
<context>
    <name>Calibration</name>
    <message>
        <source>TC_A 补偿</source>
        <translation>TC_A offset</translation>
    </message>
    <message>
        <source>TC_A 增益</source>
        <translation>TC_A gain</translation>
    </message>
    <message>
        <source>TC_B 补偿</source>
        <translation>TC_B offset</translation>
    </message>
    <message>
        <source>TC_B 增益</source>
        <translation>TC_B gain</translation>
    </message>
    <message>
        <source>TC_A冷接点补偿</source>
        <translation>TC_A CJC</translation>
    </message>
    <message>
        <source>TC_B冷接点补偿</source>
        <translation>TC_B CJC</translation>
    </message>
    <message>
        <source>RTD_A 补偿</source>
        <translation>RTD_A offset</translation>
    </message>
    <message>
        <source>RTD_A 增益</source>
        <translation>RTD_A gain</translation>
    </message>
    <message>
        <source>RTD_B 补偿</source>
        <translation>RTD_B offset</translation>
    </message>
    <message>
        <source>RTD_B 增益</source>
        <translation>RTD_B gain</translation>
    </message>
    <message>
        <source>输出_反向</source>
        <translation>Out invert</translation>
    </message>
    <message>
        <source>TC_A补偿调整</source>
        <translation>Cal TC_A offset</translation>
    </message>
    <message>
        <source>TC_A增益调整</source>
        <translation>Cal TC_A gain</translation>
    </message>
    <message>
        <source>TC_B补偿调整</source>
        <translation>Cal TC_B offset</translation>
    </message>
    <message>
        <source>TC_B增益调整</source>
        <translation>Cal TC_B gain</translation>
    </message>
    <message>
        <source>回复出厂设定值</source>
        <translation>Factory defaults</translation>
    </message>
    <message>
        <source>清除调整值</source>
        <translation>Clear adjustments</translation>
    </message>
    <message>
        <source>电源重置</source>
        <translation>Power reset</translation>
    </message>
    <message>
        <source>密码重置</source>
        <translation>Password reset</translation>
    </message>
    <message>
        <source>参数调整</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>功能选项</source>
        <translation>Function options</translation>
    </message>
    <message>
        <source>校正解锁码</source>
        <translation>calibration unlock code</translation>
    </message>
    <message>
        <source>%1 未写入, %2</source>
        <translation>%1 not written, %2</translation>
    </message>
    <message>
        <source>%1: %2 未写入, %3</source>
        <translation>%1: %2 not written, %3</translation>
    </message>
</context>
<context>
    <name>CommSettings</name>
    <message>
        <source>通讯协议设定</source>
        <translation>Communication settings</translation>
    </message>
    <message>
        <source>传输速率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>同步位元</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>位元长度</source>
        <translation>Data bits</translation>
    </message>
    <message>
        <source>停止位元</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>通讯格式</source>
        <translation>Framing</translation>
    </message>
    <message>
        <source>通讯位址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>无同位</source>
        <translation>None</translation>
    </message>
    <message>
        <source>偶同位(Even)</source>
        <translation>Even</translation>
    </message>
    <message>
        <source>奇同位(Odd)</source>
        <translation>Odd</translation>
    </message>
    <message>
        <source>7 同位</source>
        <translation>7 bits</translation>
    </message>
    <message>
        <source>8 同位</source>
        <translation>8 bits</translation>
    </message>
    <message>
        <source>1 同位</source>
        <translation>1 bit</translation>
    </message>
    <message>
        <source>2 同位</source>
        <translation>2 bits</translation>
    </message>
    <message>
        <source>通讯设定档 %1 无法读取 (%2), 通讯列改用预设设定 (%3)</source>
        <translation>Settings file %1 cannot be read (%2); the link bar uses the default settings (%3)</translation>
    </message>
    <message>
        <source>通讯设定档 %1 的第一行太长, 不是通讯设定值; 通讯列改用预设设定 (%2)</source>
        <translation>The first line of settings file %1 is too long for a settings word; the link bar uses the default settings (%2)</translation>
    </message>
    <message>
        <source>通讯设定档 %1 的第一行不是通讯设定值 (十进制整数); 通讯列改用预设设定 (%2)</source>
        <translation>The first line of settings file %1 is no settings word (a decimal integer); the link bar uses the default settings (%2)</translation>
    </message>
    <message>
        <source>位址 %1, %2 %3%4%5 %6</source>
        <translation>address %1, %2 %3%4%5 %6</translation>
    </message>
    <message>
        <source>新的通讯设定没有生效, 通讯设定档也未能改回原来的设定 (%1); 下次启动时通讯列的设定未必是控制器所用的</source>
        <translation>The new communication settings did not take effect, and the settings file could not be set back either (%1); at the next start the link bar may not show the settings the controller uses</translation>
    </message>
    <message>
        <source>通讯设定档未能更新 (%1); 下次启动时通讯列的设定未必是控制器所用的</source>
        <translation>The settings file could not be updated (%1); at the next start the link bar may not show the settings the controller uses</translation>
    </message>
    <message>
        <source>通讯设定 (%1) 已送出, 控制器未确认; 控制器可能已改用这组设定: 若以通讯列的设定连不上, 请在通讯列选这组设定再连接</source>
        <translation>Communication settings (%1) were sent but the controller did not confirm them; it may use them now: if the link bar&apos;s settings do not reach it, choose these in the link bar and connect</translation>
    </message>
    <message>
        <source>; 通讯设定档未能改回原来的设定 (%1)</source>
        <translation>; the settings file could not be set back (%1)</translation>
    </message>
    <message>
        <source>通讯列的改动在下次连接时才生效; 目前的连接仍用 COM%1, %2</source>
        <translation>The link bar&apos;s change takes effect at the next connection; this connection still uses COM%1, %2</translation>
    </message>
</context>
<context>
    <name>Config</name>
    <message>
        <source>%1: [controller] %2 不是 16 位的代码(十进制或 0x 十六进制),沿用默认值</source>
        <translation>%1: [controller] %2 is not a 16-bit code (decimal or 0x hex); the default is kept</translation>
    </message>
    <message>
        <source>%1 不是普通文件,未读取</source>
        <translation>%1 is not a regular file, so it is not read</translation>
    </message>
    <message>
        <source>%1: [ui] %2=%3 既不是 en 也不是 zh,未采用</source>
        <translation>%1: [ui] %2=%3 is neither en nor zh, so it is not used</translation>
    </message>
    <message>
        <source>%1: [ports] %2=%3 未采用:应为 COM1 至 COM20 与一个设备,或 tcp://主机:端口、rfc2217://主机:端口</source>
        <translation>%1: [ports] %2=%3 is not used: it wants COM1 to COM20 with a device, tcp://HOST:PORT or rfc2217://HOST:PORT</translation>
    </message>
    <message>
        <source>%1 无法读取,其中的设定均未采用</source>
        <translation>%1 cannot be read; none of its settings are used</translation>
    </message>
    <message>
        <source>%1 不是设定档(没有可用的 [段落] 与 键=值),其中的设定均未采用</source>
        <translation>%1 is not a settings file (no [section] with KEY=VALUE rows to use); none of its settings are used</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <source>资料未能完整写入</source>
        <translation>Not all data could be written.</translation>
    </message>
</context>
<context>
    <name>Freshness</name>
    <message>
        <source>控制器自 %1 起没有回应，灰色的数值已过时</source>
        <translation>The controller has not answered since %1; values in grey are out of date</translation>
    </message>
    <message>
        <source>控制器又有回应了</source>
        <translation>The controller answers again</translation>
    </message>
    <message>
        <source>控制器自 %1 起没有回应，灰色的数值已过时；%2</source>
        <translation>The controller has not answered since %1; values in grey are out of date. %2</translation>
    </message>
</context>
<context>
    <name>Link</name>
    <message>
        <source>通讯埠不存在</source>
        <translation>The serial port does not exist</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>通讯连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>通讯不连接</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>已连接, 控制器回复正常</source>
        <translation>Connected: the controller answers</translation>
    </message>
    <message>
        <source>已连接, 没有正确的回复</source>
        <translation>Connected: no valid reply</translation>
    </message>
    <message>
        <source>→ %1</source>
        <translation>→ %1</translation>
    </message>
    <message>
        <source>%1 没有指定设备: 在 krvset.ini 的 [ports] 中指定，或以 --port %1=设备 启动</source>
        <translation>%1 has no device: name one in [ports] of krvset.ini, or start with --port %1=DEVICE</translation>
    </message>
    <message>
        <source>%1 不存在: 设备没有接上或路径有误</source>
        <translation>%1 does not exist: the device is not plugged in or the path is wrong</translation>
    </message>
    <message>
        <source>%1 不存在 (%2): 设备没有接上或路径有误</source>
        <translation>%1 does not exist (%2): the device is not plugged in or the path is wrong</translation>
    </message>
    <message>
        <source>%1 权限不足: 用户已加入 %2 组，但须重新登录后才生效</source>
        <translation>%1: no permission. The user is in group %2, but only after logging in again does it count</translation>
    </message>
    <message>
        <source>%1 权限不足: 请让设备属于 dialout 组 (udev 规则)，把用户加入 dialout 组 (sudo usermod -aG dialout $USER)，然后重新登录</source>
        <translation>%1: no permission. Give the device to group dialout (a udev rule), add the user to dialout (sudo usermod -aG dialout $USER), then log in again</translation>
    </message>
    <message>
        <source>%1 权限不足: 请把用户加入 %2 组 (sudo usermod -aG %2 $USER)，然后重新登录</source>
        <translation>%1: no permission. Add the user to group %2 (sudo usermod -aG %2 $USER), then log in again</translation>
    </message>
    <message>
        <source>%1 正被其他程序使用</source>
        <translation>%1 is in use by another program</translation>
    </message>
    <message>
        <source>%1 正被其他程序使用: %2</source>
        <translation>%1 is in use by another program: %2</translation>
    </message>
    <message>
        <source>%1 在通讯中被移除 (设备被拔出或关闭)</source>
        <translation>%1 was removed while in use (unplugged or switched off)</translation>
    </message>
    <message>
        <source>%1 通讯中断: %2</source>
        <translation>%1 stopped working: %2</translation>
    </message>
    <message>
        <source>%1 无法打开: %2</source>
        <translation>%1 cannot be opened: %2</translation>
    </message>
    <message>
        <source>无校验</source>
        <translation>no parity</translation>
    </message>
    <message>
        <source>奇校验</source>
        <translation>odd parity</translation>
    </message>
    <message>
        <source>偶校验</source>
        <translation>even parity</translation>
    </message>
    <message>
        <source>未知校验</source>
        <translation>unknown parity</translation>
    </message>
    <message>
        <source>服务器不接受串口控制 (RFC 2217 COM-PORT-OPTION)</source>
        <translation>the server refuses serial port control (RFC 2217 COM-PORT-OPTION)</translation>
    </message>
    <message>
        <source>%1 波特, 而非 %2</source>
        <translation>%1 baud, not %2</translation>
    </message>
    <message>
        <source>%1 数据位, 而非 %2</source>
        <translation>%1 data bits, not %2</translation>
    </message>
    <message>
        <source>%1, 而非%2</source>
        <translation>%1, not %2</translation>
    </message>
    <message>
        <source>停止位代码 %1, 而非 %2 个停止位</source>
        <translation>stop size %1, not %2 stop bits</translation>
    </message>
    <message>
        <source>服务器把串口设为 %1</source>
        <translation>the server set its port to %1</translation>
    </message>
    <message>
        <source>服务器在 %1 ms 内没有接受线路设定</source>
        <translation>the server did not take up the line settings within %1 ms</translation>
    </message>
    <message>
        <source>%1 ms 内没有连上服务器</source>
        <translation>no connection within %1 ms</translation>
    </message>
    <message>
        <source>服务器关闭了连接</source>
        <translation>the server closed the connection</translation>
    </message>
    <message>
        <source>COM%1 没有指定服务器地址</source>
        <translation>COM%1 has no server address</translation>
    </message>
    <message>
        <source>%1 权限不足: 用户已在 %2 组中，设备 (权限 %3) 仍不让读写: 请用 udev 规则给它 MODE=&quot;0660&quot;, GROUP=&quot;%2&quot;</source>
        <translation>%1: no permission, though the user is in group %2; the device (mode %3) still refuses: give it MODE=&quot;0660&quot;, GROUP=&quot;%2&quot; with a udev rule</translation>
    </message>
    <message>
        <source>%1 权限不足: 设备的权限 (%3) 只许其所有者读写: 请用 udev 规则给它 MODE=&quot;0660&quot;, GROUP=&quot;%2&quot;，再把用户加入 %2 组 (sudo usermod -aG %2 $USER)，然后重新登录</source>
        <translation>%1: no permission. Only its owner may read and write the device (mode %3): give it MODE=&quot;0660&quot;, GROUP=&quot;%2&quot; with a udev rule, add the user to group %2 (sudo usermod -aG %2 $USER), then log in again</translation>
    </message>
    <message>
        <source>%1 也被其他程序打开: %2，它的读取会取走控制器的回复</source>
        <translation>%1 is also open in another program: %2; its reading takes the controller&apos;s replies</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>阶层_%1</source>
        <translation>Level_%1</translation>
    </message>
    <message>
        <source>VeyroKRV 通讯协议(1.90版)</source>
        <translation>VeyroKRV communication protocol (version 1.90)</translation>
    </message>
    <message>
        <source>通讯埠</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>传输速率</source>
        <translation>Baud</translation>
    </message>
    <message>
        <source>位元长度</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>同步位元</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>停止位元</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>通讯位址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>通讯连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>通讯不连接</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>内部状态显示</source>
        <translation>Live status</translation>
    </message>
    <message>
        <source>输出参数设定</source>
        <translation>Output settings</translation>
    </message>
    <message>
        <source>输入参数设定</source>
        <translation>Input settings</translation>
    </message>
    <message>
        <source>控制参数设定</source>
        <translation>Control settings</translation>
    </message>
    <message>
        <source>警报参数设定</source>
        <translation>Alarm settings</translation>
    </message>
    <message>
        <source>第一通道</source>
        <translation>Channel 1</translation>
    </message>
    <message>
        <source>第二通道</source>
        <translation>Channel 2</translation>
    </message>
    <message>
        <source>第三通道</source>
        <translation>Channel 3</translation>
    </message>
    <message>
        <source>第四通道</source>
        <translation>Channel 4</translation>
    </message>
    <message>
        <source>第五通道</source>
        <translation>Channel 5</translation>
    </message>
    <message>
        <source>第六通道</source>
        <translation>Channel 6</translation>
    </message>
    <message>
        <source>第七通道</source>
        <translation>Channel 7</translation>
    </message>
    <message>
        <source>第八通道</source>
        <translation>Channel 8</translation>
    </message>
    <message>
        <source>量测值</source>
        <translation>PV</translation>
    </message>
    <message>
        <source>设定值</source>
        <translation>SV</translation>
    </message>
    <message>
        <source>灯号状态</source>
        <translation>Lamps</translation>
    </message>
    <message>
        <source>输出一(%)</source>
        <translation>Out 1 (%)</translation>
    </message>
    <message>
        <source>输出二(%)</source>
        <translation>Out 2 (%)</translation>
    </message>
    <message>
        <source>执行/停止</source>
        <translation>Run/stop</translation>
    </message>
    <message>
        <source>控制方式</source>
        <translation>Control</translation>
    </message>
    <message>
        <source>输出模式(主)</source>
        <translation>Output (main)</translation>
    </message>
    <message>
        <source>输出模式(副)</source>
        <translation>Output (sub)</translation>
    </message>
    <message>
        <source>设定值/调谐</source>
        <translation>SV/tuning</translation>
    </message>
    <message>
        <source>执行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stp</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Hld</translation>
    </message>
    <message>
        <source>结束</source>
        <translation>End</translation>
    </message>
    <message>
        <source>开关</source>
        <translation>O/F</translation>
    </message>
    <message>
        <source>手动</source>
        <translation>Mnl</translation>
    </message>
    <message>
        <source>程序</source>
        <translation>Prg</translation>
    </message>
    <message>
        <source>加热</source>
        <translation>Heat</translation>
    </message>
    <message>
        <source>冷却</source>
        <translation>Cool</translation>
    </message>
    <message>
        <source>比例</source>
        <translation>Lin</translation>
    </message>
    <message>
        <source>警报</source>
        <translation>Alm</translation>
    </message>
    <message>
        <source>输入种类</source>
        <translation>Input type</translation>
    </message>
    <message>
        <source>上限值/下限值</source>
        <translation>High/low limit</translation>
    </message>
    <message>
        <source>设定/补偿</source>
        <translation>Set/offset</translation>
    </message>
    <message>
        <source>Evt/比率</source>
        <translation>Evt/ratio</translation>
    </message>
    <message>
        <source>调谐/P 系数/不动</source>
        <translation>Tune/P/dead</translation>
    </message>
    <message>
        <source>比例/积分/微分</source>
        <translation>P/I/D</translation>
    </message>
    <message>
        <source>PD/积分 默认值</source>
        <translation>PD/I default</translation>
    </message>
    <message>
        <source>控制周1/2 输出 上/下限</source>
        <translation>Cyc 1/2, hi/lo</translation>
    </message>
    <message>
        <source>输出1/2 %</source>
        <translation>Output 1/2 %</translation>
    </message>
    <message>
        <source>模拟调整 上/下</source>
        <translation>Analog hi/lo</translation>
    </message>
    <message>
        <source>迟滞1/2/不动</source>
        <translation>Hyst 1/2/dead</translation>
    </message>
    <message>
        <source>开始程序/步骤</source>
        <translation>Start pat/step</translation>
    </message>
    <message>
        <source>警报一模式</source>
        <translation>Alarm 1 mode</translation>
    </message>
    <message>
        <source>上/下/延迟或CT</source>
        <translation>Hi/lo/delay/CT</translation>
    </message>
    <message>
        <source>警报二模式</source>
        <translation>Alarm 2 mode</translation>
    </message>
    <message>
        <source>上/下限/延迟</source>
        <translation>Hi/lo/delay</translation>
    </message>
    <message>
        <source>通讯设定</source>
        <translation>Comm setup</translation>
    </message>
    <message>
        <source>密码设定</source>
        <translation>Passwords</translation>
    </message>
    <message>
        <source>程序规划设定</source>
        <translation>Patterns</translation>
    </message>
    <message>
        <source>阶层_0</source>
        <translation>Level_0</translation>
    </message>
    <message>
        <source>韧件版本</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>密码输入</source>
        <translation>Passwd</translation>
    </message>
    <message>
        <source>无警报功能</source>
        <translation>No alarm</translation>
    </message>
    <message>
        <source>温度上下限</source>
        <translation>Deviation high/low</translation>
    </message>
    <message>
        <source>温度上限</source>
        <translation>Deviation high</translation>
    </message>
    <message>
        <source>温度下限</source>
        <translation>Deviation low</translation>
    </message>
    <message>
        <source>逆温度上下限</source>
        <translation>Inverse high/low</translation>
    </message>
    <message>
        <source>绝对温度上下限</source>
        <translation>Absolute high/low</translation>
    </message>
    <message>
        <source>绝对温度上限</source>
        <translation>Absolute high</translation>
    </message>
    <message>
        <source>绝对温度下限</source>
        <translation>Absolute low</translation>
    </message>
    <message>
        <source>待机温度上下限</source>
        <translation>Standby high/low</translation>
    </message>
    <message>
        <source>待机温度上限</source>
        <translation>Standby high</translation>
    </message>
    <message>
        <source>待机温度下限</source>
        <translation>Standby low</translation>
    </message>
    <message>
        <source>磁滞上限警报</source>
        <translation>Hysteresis high</translation>
    </message>
    <message>
        <source>磁滞下限警报</source>
        <translation>Hysteresis low</translation>
    </message>
    <message>
        <source>CT警报上下限</source>
        <translation>CT high/low</translation>
    </message>
    <message>
        <source>程序_步骤</source>
        <translation>Pat_step</translation>
    </message>
    <message>
        <source>剩余时间</source>
        <translation>Time left</translation>
    </message>
    <message>
        <source>7 位元</source>
        <translation>7 bits</translation>
    </message>
    <message>
        <source>8 位元</source>
        <translation>8 bits</translation>
    </message>
    <message>
        <source>无同位</source>
        <translation>None</translation>
    </message>
    <message>
        <source>偶同位</source>
        <translation>Even</translation>
    </message>
    <message>
        <source>奇同位</source>
        <translation>Odd</translation>
    </message>
    <message>
        <source>1 位元</source>
        <translation>1 bit</translation>
    </message>
    <message>
        <source>2 位元</source>
        <translation>2 bits</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; 不是数值, 已显示控制器的值</source>
        <translation>%1: &quot;%2&quot; is not a number; the controller&apos;s value is shown</translation>
    </message>
    <message>
        <source>%1: %2 超出范围 (%3 至 %4), 已显示控制器的值</source>
        <translation>%1: %2 is out of range (%3 to %4); the controller&apos;s value is shown</translation>
    </message>
    <message>
        <source>%1: %2 被控制器拒绝 (%3), 已显示控制器的值</source>
        <translation>%1: %2 refused by the controller (%3); the controller&apos;s value is shown</translation>
    </message>
    <message>
        <source>%1 被控制器拒绝 (%2)</source>
        <translation>%1 refused by the controller (%2)</translation>
    </message>
    <message>
        <source>异常码 01: 不支持的功能</source>
        <translation>exception 01: function not supported</translation>
    </message>
    <message>
        <source>异常码 02: 无此位址</source>
        <translation>exception 02: no such address</translation>
    </message>
    <message>
        <source>异常码 03: 数值不被接受</source>
        <translation>exception 03: value not accepted</translation>
    </message>
    <message>
        <source>异常码 04: 控制器执行失败</source>
        <translation>exception 04: the controller failed to carry it out</translation>
    </message>
    <message>
        <source>异常码 %1</source>
        <translation>exception %1</translation>
    </message>
    <message>
        <source>密码输入: 密码错误, 控制器未解锁</source>
        <translation>Password: wrong password, the controller stays locked</translation>
    </message>
    <message>
        <source>密码输入: 阶层须为 1 至 8 (阶层一位数加四位数密码)</source>
        <translation>Password: the level must be 1 to 8 (one digit of level, then the four-digit password)</translation>
    </message>
    <message>
        <source>位址 %1</source>
        <translation>address %1</translation>
    </message>
    <message>
        <source>警报模式</source>
        <translation>alarm mode</translation>
    </message>
    <message>
        <source>自动调谐</source>
        <translation>auto-tuning</translation>
    </message>
    <message>
        <source>通道开关</source>
        <translation>channel switch</translation>
    </message>
    <message>
        <source>温度单位</source>
        <translation>temperature unit</translation>
    </message>
    <message>
        <source>输入上限值</source>
        <translation>input high limit</translation>
    </message>
    <message>
        <source>输入下限值</source>
        <translation>input low limit</translation>
    </message>
    <message>
        <source>输入补偿</source>
        <translation>input offset</translation>
    </message>
    <message>
        <source>P 系数</source>
        <translation>P factor</translation>
    </message>
    <message>
        <source>比例带</source>
        <translation>proportional band</translation>
    </message>
    <message>
        <source>积分时间</source>
        <translation>integral time</translation>
    </message>
    <message>
        <source>微分时间</source>
        <translation>derivative time</translation>
    </message>
    <message>
        <source>PD 默认值</source>
        <translation>PD default</translation>
    </message>
    <message>
        <source>积分默认值</source>
        <translation>integral default</translation>
    </message>
    <message>
        <source>不动带</source>
        <translation>dead band</translation>
    </message>
    <message>
        <source>迟滞一</source>
        <translation>hysteresis 1</translation>
    </message>
    <message>
        <source>迟滞二</source>
        <translation>hysteresis 2</translation>
    </message>
    <message>
        <source>输出一控制周期</source>
        <translation>output 1 cycle time</translation>
    </message>
    <message>
        <source>输出二控制周期</source>
        <translation>output 2 cycle time</translation>
    </message>
    <message>
        <source>输出上限</source>
        <translation>output high limit</translation>
    </message>
    <message>
        <source>输出下限</source>
        <translation>output low limit</translation>
    </message>
    <message>
        <source>输出一</source>
        <translation>output 1</translation>
    </message>
    <message>
        <source>输出二</source>
        <translation>output 2</translation>
    </message>
    <message>
        <source>开始程序</source>
        <translation>start pattern</translation>
    </message>
    <message>
        <source>开始步骤</source>
        <translation>start step</translation>
    </message>
    <message>
        <source>警报上限</source>
        <translation>alarm high</translation>
    </message>
    <message>
        <source>警报下限</source>
        <translation>alarm low</translation>
    </message>
    <message>
        <source>模拟调整上限</source>
        <translation>analog high</translation>
    </message>
    <message>
        <source>模拟调整下限</source>
        <translation>analog low</translation>
    </message>
    <message>
        <source>比率</source>
        <translation>ratio</translation>
    </message>
    <message>
        <source>警报延迟</source>
        <translation>alarm delay</translation>
    </message>
    <message>
        <source>Evt 设定</source>
        <translation>Evt setting</translation>
    </message>
    <message>
        <source>通讯监视</source>
        <translation>Monitor</translation>
    </message>
    <message>
        <source>趋势图</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>通讯状态</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>控制器已回复出厂设定值, 通讯已结束; 通讯设定已改为 38400bps 7 位元 偶同位 1 位元 ASCII 位址 1, 请重新连接</source>
        <translation>The controller is back to its factory settings and the connection has ended; its communication settings are now 38400 bps, 7 bits, even parity, 1 stop bit, ASCII, address 1. Please connect again</translation>
    </message>
    <message>
        <source>控制器密码已重置, 通讯已结束, 请重新连接</source>
        <translation>The controller&apos;s passwords were reset and the connection has ended. Please connect again</translation>
    </message>
    <message>
        <source>备份/还原</source>
        <translation>Backup/Restore</translation>
    </message>
    <message>
        <source>%1 没有写入: 通讯未连接, 请先按 &quot;通讯连接&quot;</source>
        <translation>%1 not written: not connected; press &quot;Connect&quot; first</translation>
    </message>
</context>
<context>
    <name>Monitor</name>
    <message>
        <source>非法功能码</source>
        <translation>illegal function</translation>
    </message>
    <message>
        <source>非法数据地址</source>
        <translation>illegal data address</translation>
    </message>
    <message>
        <source>非法数据值</source>
        <translation>illegal data value</translation>
    </message>
    <message>
        <source>从站设备故障</source>
        <translation>slave device failure</translation>
    </message>
    <message>
        <source>已确认，处理中</source>
        <translation>acknowledged, in progress</translation>
    </message>
    <message>
        <source>从站设备忙</source>
        <translation>slave device busy</translation>
    </message>
    <message>
        <source>存储奇偶校验错</source>
        <translation>memory parity error</translation>
    </message>
    <message>
        <source>网关路径不可用</source>
        <translation>gateway path unavailable</translation>
    </message>
    <message>
        <source>网关目标设备无响应</source>
        <translation>gateway target did not respond</translation>
    </message>
    <message>
        <source>未知异常码</source>
        <translation>unknown exception code</translation>
    </message>
    <message>
        <source>无法解读的请求</source>
        <translation>request that cannot be read</translation>
    </message>
    <message>
        <source>读 %1 共 %2 个</source>
        <translation>read %1, %2 registers</translation>
    </message>
    <message>
        <source>写 %1 := %2</source>
        <translation>write %1 := %2</translation>
    </message>
    <message>
        <source>功能码 %1</source>
        <translation>function %1</translation>
    </message>
    <message>
        <source>无回复</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>无法解读 (%1 字节)</source>
        <translation>cannot be read (%1 bytes)</translation>
    </message>
    <message>
        <source>来自站号 %1: </source>
        <translation>from station %1: </translation>
    </message>
    <message>
        <source>异常 %1</source>
        <translation>exception %1</translation>
    </message>
    <message>
        <source>(无异常码)</source>
        <translation>(no exception code)</translation>
    </message>
    <message>
        <source>回复数值 (无字节数)</source>
        <translation>values (no byte count)</translation>
    </message>
    <message>
        <source>回复数值 %1</source>
        <translation>values %1</translation>
    </message>
    <message>
        <source>写确认 (不完整)</source>
        <translation>write echoed (incomplete)</translation>
    </message>
    <message>
        <source>写确认 %1 := %2</source>
        <translation>write echoed %1 := %2</translation>
    </message>
    <message>
        <source> — </source>
        <translation> — </translation>
    </message>
    <message>
        <source>回显与请求不符</source>
        <translation>the echo differs from the request</translation>
    </message>
    <message>
        <source>等待回复</source>
        <translation>waiting</translation>
    </message>
    <message>
        <source>接受</source>
        <translation>accepted</translation>
    </message>
    <message>
        <source>超时</source>
        <translation>time-out</translation>
    </message>
    <message>
        <source>校验错误</source>
        <translation>checksum error</translation>
    </message>
    <message>
        <source>站号不符</source>
        <translation>wrong station</translation>
    </message>
    <message>
        <source>与请求不符</source>
        <translation>not the request&apos;s answer</translation>
    </message>
    <message>
        <source>异常</source>
        <translation>exception</translation>
    </message>
    <message>
        <source>连接已断开</source>
        <translation>connection closed</translation>
    </message>
    <message>
        <source>通讯埠</source>
        <translation>port</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>sent</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>received</translation>
    </message>
    <message>
        <source>交易 %1</source>
        <translation>transactions %1</translation>
    </message>
    <message>
        <source>接受 %1</source>
        <translation>accepted %1</translation>
    </message>
    <message>
        <source>响应 最短 %1 中位 %2 p99 %3 最长 %4 ms</source>
        <translation>response min %1 median %2 p99 %3 max %4 ms</translation>
    </message>
    <message>
        <source>%1 轮/秒</source>
        <translation>%1 passes/s</translation>
    </message>
    <message>
        <source>拒绝 %1 个寄存器</source>
        <translation>%1 registers refused</translation>
    </message>
    <message>
        <source>交易: %1</source>
        <translation>Transactions: %1</translation>
    </message>
    <message>
        <source>接受的回复: %1</source>
        <translation>Replies accepted: %1</translation>
    </message>
    <message>
        <source>超时: %1   校验错误: %2   站号不符: %3   与请求不符: %4   异常: %5</source>
        <translation>Time-outs: %1   checksum errors: %2   wrong station: %3   not the request&apos;s answer: %4   exceptions: %5</translation>
    </message>
    <message>
        <source>响应时间 (ms): 最短 %1   中位 %2   p99 %3   最长 %4</source>
        <translation>Response time (ms): min %1   median %2   p99 %3   max %4</translation>
    </message>
    <message>
        <source>实时轮询: %1 轮/秒</source>
        <translation>Live poll: %1 passes/s</translation>
    </message>
    <message>
        <source>%1 (%2, %3 次)</source>
        <translation>%1 (%2, %3 times)</translation>
    </message>
    <message>
        <source>控制器拒绝的寄存器: %1</source>
        <translation>Registers the controller refused: %1</translation>
    </message>
    <message>
        <source>无</source>
        <translation>none</translation>
    </message>
    <message>
        <source>通讯监视</source>
        <translation>Traffic monitor</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>全部失败</source>
        <translation>All failures</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>保存...</source>
        <translation>Save...</translation>
    </message>
    <message>
        <source>显示:</source>
        <translation>Show:</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>
通讯埠: </source>
        <translation>
Port: </translation>
    </message>
    <message>
        <source>%1 帧 (最多 %2)</source>
        <translation>%1 frames (at most %2)</translation>
    </message>
    <message>
        <source>，显示 %1</source>
        <translation>, %1 shown</translation>
    </message>
    <message>
        <source>，已暂停，未记录 %1 帧</source>
        <translation>, paused, %1 frames not recorded</translation>
    </message>
    <message>
        <source>文本文件 (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>无法写入文件 %1: %2</source>
        <translation>Cannot write the file %1: %2</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Dir.</translation>
    </message>
    <message>
        <source>字节</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <source>含义</source>
        <translation>Meaning</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Outcome</translation>
    </message>
    <message>
        <source>连接 %1</source>
        <translation>connect %1</translation>
    </message>
    <message>
        <source>迟到或未请求</source>
        <translation>late or unrequested</translation>
    </message>
</context>
<context>
    <name>Password</name>
    <message>
        <source>密码设定</source>
        <translation>Passwords</translation>
    </message>
    <message>
        <source>变更密码</source>
        <translation>Change to</translation>
    </message>
    <message>
        <source>重新设定密码</source>
        <translation>New code</translation>
    </message>
    <message>
        <source>确认密码 </source>
        <translation>Confirm </translation>
    </message>
    <message>
        <source>离开</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>密码_</source>
        <translation>Code_</translation>
    </message>
</context>
<context>
    <name>Patterns</name>
    <message>
        <source>读取设定</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>读取档案</source>
        <translation>Read file</translation>
    </message>
    <message>
        <source>储存档案</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>写入设定</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>编辑设定</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>编辑内容</source>
        <translation>Editor</translation>
    </message>
    <message>
        <source>程序</source>
        <translation>Pattern</translation>
    </message>
    <message>
        <source>时</source>
        <translation>Hours</translation>
    </message>
    <message>
        <source>分钟</source>
        <translation>Minutes</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>选择通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>开始程序</source>
        <translation>Start pattern</translation>
    </message>
    <message>
        <source>开始步骤</source>
        <translation>Start step</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>程序规划设定)</source>
        <translation>Program patterns</translation>
    </message>
    <message>
        <source>目标设定</source>
        <translation>Target SV</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>程序结束</source>
        <translation>Pattern end</translation>
    </message>
    <message>
        <source>执行结束</source>
        <translation>Run end</translation>
    </message>
    <message>
        <source>程序 %1</source>
        <translation>Pattern %1</translation>
    </message>
    <message>
        <source>有效步骤</source>
        <translation>Steps used</translation>
    </message>
    <message>
        <source>执行回</source>
        <translation>Repeats</translation>
    </message>
    <message>
        <source>连接程序</source>
        <translation>Link to</translation>
    </message>
    <message>
        <source>目标设定 %1</source>
        <translation>Target SV %1</translation>
    </message>
    <message>
        <source>设定时间 %1</source>
        <translation>Time %1</translation>
    </message>
    <message>
        <source>程序%1</source>
        <translation>Pattern %1</translation>
    </message>
    <message>
        <source>第%1通道</source>
        <translation>Channel %1</translation>
    </message>
    <message>
        <source>步骤%1</source>
        <translation>Step %1</translation>
    </message>
    <message>
        <source>重新写入 : </source>
        <translation>Overwrite: </translation>
    </message>
    <message>
        <source>写入档案成功</source>
        <translation>The file was written.</translation>
    </message>
    <message>
        <source>写入档案失败 : %1
%2</source>
        <translation>Writing the file failed: %1
%2</translation>
    </message>
    <message>
        <source>档案不存在,不能开档 !</source>
        <translation>The file does not exist and cannot be opened!</translation>
    </message>
    <message>
        <source>加载档案资料成功</source>
        <translation>The file was loaded.</translation>
    </message>
    <message>
        <source>资料长度错误 !</source>
        <translation>Wrong data length!</translation>
    </message>
    <message>
        <source>读中</source>
        <translation>Reading</translation>
    </message>
    <message>
        <source>%1 的数值超出范围 (%2), 不能写入控制器 !</source>
        <translation>The value of %1 is out of range (%2) and cannot be written to the controller!</translation>
    </message>
    <message>
        <source>写中</source>
        <translation>Writing</translation>
    </message>
    <message>
        <source>写入设定失败 !</source>
        <translation>Writing the patterns failed!</translation>
    </message>
    <message>
        <source>%1 的数值超出范围 (%2), 不能加载档案 !</source>
        <translation>The value of %1 is out of range (%2); the file cannot be loaded!</translation>
    </message>
    <message>
        <source>通讯未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>程序规划设定: 通讯未连接, 请先按 &quot;通讯连接&quot;</source>
        <translation>Patterns: not connected; press &quot;Connect&quot; first</translation>
    </message>
    <message>
        <source>写中, 不能修改</source>
        <translation>Writing: no edits</translation>
    </message>
    <message>
        <source>读取设定失败 !</source>
        <translation>Reading the patterns failed!</translation>
    </message>
    <message>
        <source>设定时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>读取设定失败 ! 控制器拒绝: %1</source>
        <translation>Reading the patterns failed! The controller refused: %1</translation>
    </message>
    <message>
        <source>读取设定失败 ! 未读到: %1</source>
        <translation>Reading the patterns failed! Not read: %1</translation>
    </message>
</context>
<context>
    <name>Record</name>
    <message>
        <source>趋势图</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>通道%1</source>
        <translation>Ch %1</translation>
    </message>
    <message>
        <source>量测值</source>
        <translation>PV</translation>
    </message>
    <message>
        <source>设定值</source>
        <translation>SV</translation>
    </message>
    <message>
        <source>输出一</source>
        <translation>Out 1</translation>
    </message>
    <message>
        <source>输出二</source>
        <translation>Out 2</translation>
    </message>
    <message>
        <source>计划曲线</source>
        <translation>Planned curve</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>温度(%1)</source>
        <translation>Temperature (%1)</translation>
    </message>
    <message>
        <source>温度单位于 %1 由 %2 改为 %3，前后读数不可直接比较</source>
        <translation>The temperature unit changed from %2 to %3 at %1: readings before and after are not comparable</translation>
    </message>
    <message>
        <source>温度单位在显示范围内改变了 %1 次，以下为最近三次</source>
        <translation>The temperature unit changed %1 times in the range shown; the latest three</translation>
    </message>
    <message>
        <source>温度单位在 %1 起的一段内改变，前后读数不可直接比较</source>
        <translation>The temperature unit changed shortly after %1: readings before and after are not comparable</translation>
    </message>
    <message>
        <source>输出(%)</source>
        <translation>Output (%)</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>跟随即时</source>
        <translation>Follow live</translation>
    </message>
    <message>
        <source>显示范围</source>
        <translation>Span</translation>
    </message>
    <message>
        <source>10 分钟</source>
        <translation>10 minutes</translation>
    </message>
    <message>
        <source>1 小时</source>
        <translation>1 hour</translation>
    </message>
    <message>
        <source>8 小时</source>
        <translation>8 hours</translation>
    </message>
    <message>
        <source>24 小时</source>
        <translation>24 hours</translation>
    </message>
    <message>
        <source>7 天</source>
        <translation>7 days</translation>
    </message>
    <message>
        <source>全部记录</source>
        <translation>Whole log</translation>
    </message>
    <message>
        <source>导出 CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>导出图片</source>
        <translation>Export picture</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>PNG 图片 (*.png)</source>
        <translation>PNG pictures (*.png)</translation>
    </message>
    <message>
        <source>已导出 %1 笔记录到 %2</source>
        <translation>%1 records exported to %2</translation>
    </message>
    <message>
        <source>图片已保存到 %1</source>
        <translation>Picture saved to %1</translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>显示范围内没有记录</source>
        <translation>No records in the span shown</translation>
    </message>
    <message>
        <source>正在导出…</source>
        <translation>Exporting…</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>无法打开记录：%1</source>
        <translation>Cannot open the log: %1</translation>
    </message>
    <message>
        <source>尚无记录</source>
        <translation>No records yet</translation>
    </message>
    <message>
        <source>时间 %1</source>
        <translation>Time %1</translation>
    </message>
    <message>
        <source>无读数</source>
        <translation>no reading</translation>
    </message>
    <message>
        <source>状态码 %1</source>
        <translation>status code %1</translation>
    </message>
    <message>
        <source>计划曲线：请先在程序规划设定中读取程序</source>
        <translation>Planned curve: read the patterns in the pattern editor first</translation>
    </message>
    <message>
        <source>计划曲线：通道%1 程序 %2 步骤 %3</source>
        <translation>Planned curve: channel %1, pattern %2, step %3</translation>
    </message>
    <message>
        <source>滚轮缩放，拖曳框选放大，右键拖曳平移，双击恢复</source>
        <translation>Wheel zooms, drag a box to zoom in, right-drag pans, double-click restores</translation>
    </message>
    <message>
        <source>记录已停止：磁盘已满（%1）</source>
        <translation>Recording stopped: the disk is full (%1)</translation>
    </message>
    <message>
        <source>记录已停止：无法写入 %1</source>
        <translation>Recording stopped: cannot write %1</translation>
    </message>
    <message>
        <source>记录已停止：%1：%2</source>
        <translation>Recording stopped: %1: %2</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>记录已停止：另一个 krvset（进程 %1）正在写这个记录</source>
        <translation>Recording stopped: another krvset (process %1) is writing this log</translation>
    </message>
    <message>
        <source>记录已重新开始：原记录已被删除或移走（%1）</source>
        <translation>Recording started again: the log was removed or moved away (%1)</translation>
    </message>
</context>
<context>
    <name>Values</name>
    <message>
        <source>记忆体错误</source>
        <translation>Memory error</translation>
    </message>
    <message>
        <source>传感器未接</source>
        <translation>No sensor</translation>
    </message>
    <message>
        <source>没有B群组</source>
        <translation>No group B</translation>
    </message>
    <message>
        <source>输出错误</source>
        <translation>Output error</translation>
    </message>
    <message>
        <source>输入错误</source>
        <translation>Input error</translation>
    </message>
    <message>
        <source>信道禁能</source>
        <translation>Channel off</translation>
    </message>
    <message>
        <source>未知的错误</source>
        <translation>Unknown error</translation>
    </message>
</context>
</TS>
