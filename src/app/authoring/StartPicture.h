#pragma once

#include <QWidget>

namespace tobrin {

// One of the two large pictures of the start window, painted at run time and
// used as a button (click, or Space/Enter when it has the focus).
class StartPicture : public QWidget {
    Q_OBJECT
public:
    enum class Scene { Authoring, Testing };

    StartPicture(Scene scene, const QString& name, QWidget* parent = nullptr);

    Scene scene() const { return m_scene; }
    QSize sizeHint() const override { return {340, 300}; }

    // The picture alone, at the given size (without focus or hover marks).
    static QPixmap render(Scene scene, const QSize& size);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Scene m_scene;
    bool m_hover = false;
    bool m_down = false;
};

} // namespace tobrin
