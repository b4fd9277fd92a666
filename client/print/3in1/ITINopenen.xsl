<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>
  <xsl:template match="/">
    <html lang="en">
      <head>
        <meta charset="UTF-8"/>
        <title>BOOKING ITINERARY</title>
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
          <h1>BOOKING ITINERARY</h1>
          <table class="head">
            <tr><td class="label">Booking Ref.</td><td class="pnr"><xsl:value-of select="PNR"/></td></tr>
            <tr><td class="label">Issued By</td><td><xsl:value-of select="IssuedBy"/></td></tr>
            <tr><td class="label">Date of Issue</td><td><xsl:value-of select="IssueDate"/></td></tr>
        <tr><td class="label">Ticketing Time Limit</td><td><xsl:value-of select="TimeLimit"/></td></tr>
          </table>
          <h2>Passengers</h2>
          <table>
            <tr><th>Passenger</th><th>ID Number</th></tr>
            <xsl:for-each select="Passengers/Passenger">
              <tr><td class="name"><xsl:value-of select="Name"/></td><td><xsl:value-of select="IdNo"/></td></tr>
            </xsl:for-each>
          </table>
          <h2>Flights</h2>
          <table>
            <tr><th>From</th><th>To</th><th>Flight</th><th>Class</th><th>Date</th><th>Dep.</th><th>Arr.</th><th>Status</th><th>Baggage</th></tr>
            <xsl:for-each select="Segments/Segment">
              <tr><td><xsl:value-of select="From"/></td><td><xsl:value-of select="To"/></td><td class="flight"><xsl:value-of select="Flight"/></td><td><xsl:value-of select="Class"/></td><td><xsl:value-of select="Date"/></td><td><xsl:value-of select="Depart"/></td><td><xsl:value-of select="Arrive"/></td><td><xsl:value-of select="Status"/></td><td><xsl:value-of select="Baggage"/></td></tr>
            </xsl:for-each>
          </table>
          <h2>Charges</h2>
          <table>
            <tr><th>Fare</th><th>Tax</th><th>Fuel Surcharge</th><th>Total</th></tr>
            <tr><td><xsl:value-of select="Fare/Base"/></td><td><xsl:value-of select="Fare/Tax"/></td><td><xsl:value-of select="Fare/YQ"/></td><td class="total"><xsl:value-of select="Fare/Total"/></td></tr>
          </table>
          <table class="head">
            <tr><td class="label">Endorsement</td><td><xsl:value-of select="Endorsement"/></td></tr>
          </table>
          <p class="note">This is a booking; seats and fares may change before ticketing.</p>
        </xsl:for-each>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
