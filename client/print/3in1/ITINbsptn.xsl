<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>
  <xsl:template match="/">
    <html lang="zh-TW">
      <head>
        <meta charset="UTF-8"/>
        <title>航空運輸電子客票行程單</title>
        <style>
@page { size: A4; }
@media screen { body { padding: 6mm; } }
body { font-family: "WenQuanYi Micro Hei", "Noto Sans CJK SC", sans-serif; font-size: 10.5pt; color: #000; margin: 0; }
h1 { font-size: 16pt; text-align: center; margin: 0 0 4mm 0; letter-spacing: 1pt; }
h2 { font-size: 11pt; margin: 5mm 0 1.5mm 0; border-bottom: 0.4mm solid #000; }
table { width: 100%; border-collapse: collapse; }
th, td { border: 0.2mm solid #444; padding: 1.2mm 1.5mm; text-align: left; vertical-align: top; }
th { background: #eee; font-weight: bold; }
table.head td { border: none; padding: 0.8mm 0; }
td.label { width: 28%; color: #333; }
p.note { margin-top: 6mm; font-size: 9pt; }
        </style>
      </head>
      <body>
        <xsl:for-each select="(/*[translate(local-name(), 'response', 'RESPONSE') = 'RESPONSE']/Itinerary)[1]">
          <h1>航空運輸電子客票行程單</h1>
          <table class="head">
            <tr><td class="label">訂座記錄編號</td><td class="pnr"><xsl:value-of select="PNR"/></td></tr>
        <tr><td class="label">票號</td><td class="ticket"><xsl:value-of select="TicketNo"/></td></tr>
            <tr><td class="label">填開單位</td><td><xsl:value-of select="IssuedBy"/></td></tr>
            <tr><td class="label">填開日期</td><td><xsl:value-of select="IssueDate"/></td></tr>
          </table>
          <h2>旅客</h2>
          <table>
            <tr><th>旅客姓名</th><th>有效身份證件號碼</th></tr>
            <xsl:for-each select="Passengers/Passenger">
              <tr><td class="name"><xsl:value-of select="Name"/></td><td><xsl:value-of select="IdNo"/></td></tr>
            </xsl:for-each>
          </table>
          <h2>航程</h2>
          <table>
            <tr><th>自</th><th>至</th><th>航班</th><th>艙位</th><th>日期</th><th>起飛</th><th>抵達</th><th>狀態</th><th>免費行李</th></tr>
            <xsl:for-each select="Segments/Segment">
              <tr><td><xsl:value-of select="From"/></td><td><xsl:value-of select="To"/></td><td class="flight"><xsl:value-of select="Flight"/></td><td><xsl:value-of select="Class"/></td><td><xsl:value-of select="Date"/></td><td><xsl:value-of select="Depart"/></td><td><xsl:value-of select="Arrive"/></td><td><xsl:value-of select="Status"/></td><td><xsl:value-of select="Baggage"/></td></tr>
            </xsl:for-each>
          </table>
          <h2>費用</h2>
          <table>
            <tr><th>票價</th><th>民航發展基金</th><th>燃油附加費</th><th>合計</th></tr>
            <tr><td><xsl:value-of select="Fare/Base"/></td><td><xsl:value-of select="Fare/Tax"/></td><td><xsl:value-of select="Fare/YQ"/></td><td class="total"><xsl:value-of select="Fare/Total"/></td></tr>
          </table>
          <table class="head">
            <tr><td class="label">簽注</td><td><xsl:value-of select="Endorsement"/></td></tr>
          </table>
          <p class="note">本行程單為電子客票行程資訊，請妥善保管。</p>
        </xsl:for-each>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
